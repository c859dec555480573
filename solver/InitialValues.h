#pragma once
// Initial values of a fresh run: each initial text of a region is a number or
// a reference to an initial-value file, a text output of the system from
// which each cell of the region takes its value out of one column.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextFile.h"
#include "solver/Vela.h"

struct RDocument;

// Guesses the code page of an initial-value file. The detector behind it
// looks at the start of the file only.
class CDetectCodepage {
public:
    CDetectCodepage();
    virtual ~CDetectCodepage();
    CDetectCodepage(const CDetectCodepage&) = delete;
    CDetectCodepage& operator=(const CDetectCodepage&) = delete;

    // The code page of a byte buffer (at most its first 1024 bytes count):
    // the first accepted candidate, 51932 reported as 20932 and US-ASCII as
    // the ANSI code page; the ANSI code page when no candidate is accepted.
    int DetectCodepage(const void* bytes, long long length);
    // The encoding of a file, owned by the detector and valid until its next
    // detection; null when the file is empty, cannot be read or is not a
    // regular file.
    const platform::TextEncoding* DetectEncoding(const std::string& path);
    // A description of a code page, "Unknown" for one the detector does not know.
    std::string GetCodepageName(int codePage) const;

    bool multiLanguage = true; // the detector is always available here
    int ansiCodePage = 65001;  // "ANSI" is UTF-8 on this system
    std::set<int> accepted;
    std::unique_ptr<platform::TextEncoding> encoding;
};

// The encoding of a code page number; the ANSI encoding for one without an
// equivalent.
platform::TextEncoding EncodingOfCodePage(int codePage);

// Parses an initial text. Returns true when the text is invalid; otherwise
// isFile 0 with `value`, or isFile 1 with `file` and `column`.
bool GetInitialFileName(const std::string& text, int& isFile, double& value, std::string& file,
                        int& column);

// The path a run reads for an initial-value file name: a relative name
// resolves against the document's folder.
std::string ResolveInitialFile(const RDocument& doc, const std::string& file);

// An initial text as the condition summary shows it: a file reference with
// its file name resolved, any other text as it stands.
std::string InitialTextForSummary(const RDocument& doc, const std::string& text);

// One record per solver cell, every value 0 (so that cells that no initial
// text covers start from rest), with a `phi` array of uasCount entries.
std::vector<RInitialValue> MakeInitialValues(int nCell, int uasCount);

// The note of an initial-value file that names only some cells of a region:
// the file, the quantity (u, v, T, phi{n}), the region code, how many of the
// region's cells took no value from it and start at 0, and of how many.
std::string InitialValueGapNote(const std::string& path, const std::string& quantity, int region,
                                int missing, int cells);
// True for a line of the evaluator's message list that is such a note.
bool IsInitialValueNote(const std::string& message);

// Applies one initial text to every solver cell whose region code is
// `region`: kind 1 u, 2 v, 3 T, 4 + s the scalar s. A relative file name
// resolves against the document's folder; the file is read in the
// document's initial-file encoding (0 detects it). A file that names only
// some of the region's cells is used, and a note (InitialValueGapNote) joins
// the solver evaluator's message list, for the run to show as it starts.
// Returns 0 done, 1 when the text's file cannot be used.
int SetInitialValueSub(const RDocument& doc, const RVela& vela,
                       std::vector<RInitialValue>& initialValue, int kind, int region, int isFile,
                       double value, const std::string& file, int column);
