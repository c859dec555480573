#pragma once
// Reading and writing the project document (".TVL") as a whole: the header,
// the single-value lines, the dispatch to the sections, and the file itself.
#include "document/DocumentFrame.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvo {

// The whole document as text, header included, in the order the file keeps.
std::string WriteDocumentText(const RDocument& doc, int32_t version);
// The same, with `fault` set to the first value that would not read back
// (INF, NAN), naming its record, or else to the first text line holding a
// line break; empty when there is none.
std::string WriteDocumentText(const RDocument& doc, int32_t version, std::string* fault);
// Why Open would refuse the document as Save would write it, from its counts
// and indices alone (the bounds the reader keeps); empty when it would not.
// SaveDocument checks this, the values and the written text's size before
// it writes a byte.
std::string DocumentSaveProblem(const RDocument& doc);
// The bytes SaveDocument writes (byte-order mark first), or nothing with
// `refusal` saying why Save refuses the document: every check Save makes,
// without a file. The last is the read-back below, and the drawing read
// back must mesh as the document's does (far from the origin the digits
// may merge its points or thin it past what the generator meshes).
std::string SavedDocumentBytes(const RDocument& doc, int32_t version, std::string& refusal);
// Why a document text (without byte-order mark) would not give the same
// document again: read back as Open reads it and written once more as
// `version`, it must give the same bytes. Names the first line that differs,
// or where Open would refuse it, with its section; empty when it does.
// Save's last guard; leaves LastLoadErrorText as it was.
std::string DocumentReadBackProblem(std::string_view text, int32_t version);

// Reads a document held in memory into `doc` (whose domain model, when it
// has one, is expected fresh). Returns 0, 2, 3 or 4; on 2, 3 and a bad first
// line the document is untouched. Does not set the identity or clear the
// undo ring; LoadDocument does.
int ReadDocumentText(RDocument& doc, std::string_view text);
// What made the last read on this thread give code 4, when it is known (for
// example a segment with too many divisions); empty otherwise.
const std::string& LastLoadErrorText();
// What the last LoadDocument on this thread changed in the document as it
// opened it, for the status bar; empty when it changed nothing.
const std::string& LastLoadNoteText();
// `text`, followed on a line of its own by why the last load failed, when
// the reader said why.
std::string WithLoadReason(const std::string& text);

// `folder` + "/" + `name`: a folder that already ends with a separator gives
// a doubled one, which the file system accepts.
std::string DocumentPath(const std::string& folder, const std::string& name);

// Writes the document to folder/name through a working file that replaces
// the old file only when complete. Returns 0, 1 (cannot be created) or 2
// (error while writing, or a document that Open would refuse, which is not
// written at all); the old file survives every failure.
int SaveDocument(const RDocument& doc, const std::string& folder, const std::string& name,
                 int32_t version);

struct SaveOptions {
    // Called with the working file's descriptor just before it replaces the
    // old file (the document lock moves to it there).
    std::function<void(int)> beforeReplace;
    // Receives what failed and the system's reason, for a code other than 0.
    std::string* reason = nullptr;
};
int SaveDocument(const RDocument& doc, const std::string& folder, const std::string& name,
                 int32_t version, const SaveOptions& options);

// Reads folder/name into `doc`. Returns the reader's codes 0 to 4. On 0 the
// document is named and unmodified, the domain model's undo ring is empty
// and its tolerance is the drawing's (drawingTolerance); the process's
// current directory is then the document's folder.
int LoadDocument(RDocument& doc, const std::string& folder, const std::string& name);
// The same with another bound on the file's size.
int LoadDocument(RDocument& doc, const std::string& folder, const std::string& name,
                 size_t maxBytes);

} // namespace tarvo
