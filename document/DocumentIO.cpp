#include "document/DocumentIO.h"

#include "document/CommaText.h"
#include "document/DocumentSections.h"
#include "document/ScaleData.h"
#include "mesh/DrawingFaces.h"
#include "platform/AtomicFile.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <system_error>

namespace tarvo {

std::string DocumentPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

// ---------------------------------------------------------------- the whole document

namespace {

// The equation sections of the frame, for lists 0 to 7.
const char* const kEquationKeywords[8] = {
    "$DENSITY",       "$VISCOUSITY",           "$POROSITY", "$FORCE",
    "$VOLUME_SOURCE", "$THERMAL_CONDUCTIVITY", "$ENTHALPY", "$HEAT_SOURCE",
};

void intLine(DocumentTextWriter& out, const char* keyword, long long value) {
    out.text(keyword);
    out.text(" ");
    out.integer(value);
    out.end();
}
void realLine(DocumentTextWriter& out, const char* keyword, double value) {
    out.record(keyword);
    out.text(keyword);
    out.text(" ");
    out.real23(value, "value");
    out.end();
}

// Applies a single-value line; false when the keyword is not one of them.
bool readSingleValue(const std::string& keyword, const std::vector<std::string>& items,
                     RDocument& doc) {
    struct IntKey {
        const char* keyword;
        int32_t RDocument::*member;
    };
    struct RealKey {
        const char* keyword;
        double RDocument::*member;
    };
    static const IntKey intKeys[] = {
        {"$RESTART", &RDocument::restart},
        {"$MESHTYPE", &RDocument::meshType},
        {"$METHOD", &RDocument::method},
        {"$LMAX", &RDocument::lmax},
        {"$IPRT", &RDocument::iprt},
        {"$IPRN", &RDocument::iprn},
        {"$INITIALFILEENCODINGTYPE", &RDocument::initialFileEncodingType},
        {"$HEATCALCMETHOD", &RDocument::heatCalcMethod},
        {"$INTERVAL", &RDocument::interval},
    };
    static const RealKey realKeys[] = {
        {"$DELT", &RDocument::delt},           {"$TSTART", &RDocument::tstart},
        {"$TEND", &RDocument::tend},           {"$DELP", &RDocument::delp},
        {"$OMEGA", &RDocument::omega},         {"$OMEGA_Q", &RDocument::omegaQ},
        {"$ALPHA", &RDocument::alpha},         {"$EPS", &RDocument::eps},
        {"$EPSDIF", &RDocument::epsDif},       {"$STEADYRATE", &RDocument::steadyRate},
        {"$MESHANGLE", &RDocument::meshAngle}, {"$TGRID_A", &RDocument::tgridA},
    };
    for (const auto& k : intKeys) {
        if (keyword == k.keyword) {
            doc.*(k.member) = ItemInt(items, 1);
            return true;
        }
    }
    for (const auto& k : realKeys) {
        if (keyword == k.keyword) {
            doc.*(k.member) = ItemReal(items, 1);
            return true;
        }
    }
    if (keyword == "$HEAT") {
        doc.heat = ItemInt(items, 1) != 0;
        return true;
    }
    if (keyword == "$NOFLOW") {
        doc.noFlow = ItemInt(items, 1) != 0;
        return true;
    }
    if (keyword == "$AUTODELT") {
        const long long v = ItemInt(items, 1);
        doc.autoDeltOn = v > 0;
        const long long count = v > 0 ? v : -v;
        doc.autoDelt =
            static_cast<int32_t>(std::min<long long>(count, std::numeric_limits<int32_t>::max()));
        return true;
    }
    if (keyword == "$FLOWFIELDARROWLENGTHRATIO") {
        doc.flowFieldStyle.arrowLengthRatio = ItemReal(items, 1);
        return true;
    }
    return false;
}

bool readFrameSection(const std::string& keyword, DocumentLineReader& in, RDocument& doc) {
    if (keyword == "$TIMEGRID") {
        std::vector<double> times;
        for (;;) {
            std::string raw = in.nextRaw();
            if (IsEndLine(raw)) break;
            double t = 0;
            if (!platform::TryStrToStoredReal(raw, t)) throw DocumentReadError{"bad output time"};
            times.push_back(t);
        }
        doc.timeGrid = std::move(times);
        return true;
    }
    if (keyword == "$FILEDESCRIPTION") {
        doc.fileDescription.clear();
        doc.fileDescription = ReadRawSection(in);
        return true;
    }
    for (int g = 0; g < 8; ++g) {
        if (keyword == kEquationKeywords[g]) {
            doc.equationList[g].clear();
            doc.equationList[g] = ReadRawSection(in);
            return true;
        }
    }
    return false;
}

// Skips raw lines up to and including the next end line.
void skipUnknownSection(DocumentLineReader& in) {
    for (;;) {
        if (IsEndLine(in.nextRaw())) return;
    }
}

} // namespace

namespace {
int headerCode(std::string_view text);

// "$AUTODELT" carries the switch in the value's sign.
long long autoDeltValue(const RDocument& doc) {
    return doc.autoDeltOn ? static_cast<long long>(doc.autoDelt)
                          : -static_cast<long long>(doc.autoDelt);
}

// Why the reader would refuse the written text as a whole: more bytes or
// lines than a document may have, or a line longer than one may be; the
// lines are told apart as the reader tells them apart. The writer's own
// count of its lines decides, unless a text held line breaks of its own.
std::string textProblem(std::string_view text, const DocumentTextWriter& out) {
    if (text.size() > kMaxDocumentBytes)
        return "it would be larger than any document (" + std::to_string(kMaxDocumentBytes) +
               " bytes)";
    if (!out.piecesHeldLineBreaks() && out.lines() <= kMaxDocumentLines &&
        out.longestLine() <= kMaxDocumentLineBytes)
        return {};
    DocumentLineReader in(text);
    std::string_view line, section = "the header";
    size_t number = 0;
    try {
        while (in.next(line)) {
            ++number;
            if (!line.empty() && line[0] == '$') section = line.substr(0, line.find(' '));
        }
    } catch (const DocumentReadError& e) {
        return "line " + std::to_string(number + 1) + " (in " + std::string(section.substr(0, 40)) +
               "): " + e.what;
    }
    return {};
}
} // namespace

std::string WriteDocumentText(const RDocument& doc, int32_t version) {
    return WriteDocumentText(doc, version, nullptr);
}

namespace {

// About what the drawing, the mesh and the texts take as text, so that the
// text is not copied as it grows.
size_t estimatedBytes(const RDocument& doc) {
    size_t bytes = 64 * 1024;
    for (const auto& list : doc.equationList)
        for (const auto& l : list)
            bytes += l.size() + 2;
    for (const auto& l : doc.fileDescription)
        bytes += l.size() + 2;
    if (!doc.mesh) return bytes;
    const RTriangleMesh& m = *doc.mesh;
    bytes += m.points.size() * 90 + m.segments.size() * 150 + m.outlines.size() * 100;
    for (const auto& p : m.points)
        bytes += p.segments.size() * 6;
    for (const auto& o : m.outlines)
        bytes += o.segments.size() * 6;
    if (MeshIsStored(m)) {
        bytes += m.gridPoints.size() * (4 * 23 + 26 + 6 * 6 + 2) + m.cells.size() * 124;
        for (const auto* table : {&doc.integTable1(), &doc.integTable2()})
            for (const auto& e : *table)
                bytes += e.name.size() + 12 + e.list.size() * 9;
    }
    return bytes;
}

void writeDocument(DocumentTextWriter& out, const RDocument& doc, int32_t version) {
    out.text("$TARVO ");
    out.text(platform::Format("%08d", version));
    out.end();
    intLine(out, "$RESTART", doc.restart);
    intLine(out, "$MESHTYPE", doc.meshType);
    intLine(out, "$METHOD", doc.method);
    intLine(out, "$LMAX", doc.lmax);
    intLine(out, "$IPRT", doc.iprt);
    intLine(out, "$IPRN", doc.iprn);
    realLine(out, "$DELT", doc.delt);
    realLine(out, "$TSTART", doc.tstart);
    realLine(out, "$TEND", doc.tend);
    realLine(out, "$DELP", doc.delp);
    realLine(out, "$OMEGA", doc.omega);
    realLine(out, "$OMEGA_Q", doc.omegaQ);
    realLine(out, "$ALPHA", doc.alpha);
    realLine(out, "$EPS", doc.eps);
    intLine(out, "$HEAT", doc.heat ? 1 : 0);
    intLine(out, "$NOFLOW", doc.noFlow ? 1 : 0);
    intLine(out, "$INITIALFILEENCODINGTYPE", doc.initialFileEncodingType);
    intLine(out, "$HEATCALCMETHOD", doc.heatCalcMethod);
    realLine(out, "$EPSDIF", doc.epsDif);
    realLine(out, "$STEADYRATE", doc.steadyRate);
    realLine(out, "$MESHANGLE", doc.meshAngle);
    intLine(out, "$AUTODELT", autoDeltValue(doc));
    realLine(out, "$TGRID_A", doc.tgridA);

    if (doc.timeGridCount() > 0) {
        out.line("$TIMEGRID");
        for (size_t i = 0; i < doc.timeGrid.size(); ++i) {
            out.record("output time", static_cast<long long>(i));
            out.real23(doc.timeGrid[i], "value");
            out.end();
        }
        out.line("$END");
    }
    // A description of one empty line still counts as a description.
    if (!doc.fileDescription.empty()) WriteRawSection(out, "$FILEDESCRIPTION", doc.fileDescription);

    WriteScalarSections(out, doc);
    WriteBoundarySection(out, doc);
    for (int g = 0; g < 8; ++g)
        WriteRawSection(out, kEquationKeywords[g], doc.equationList[g]);
    WriteRegionSections(out, doc);
    WriteGeometrySections(out, doc);
    WritePlotSections(out, doc);
}

} // namespace

std::string WriteDocumentText(const RDocument& doc, int32_t version, std::string* fault) {
    DocumentTextWriter out;
    out.reserve(estimatedBytes(doc));
    writeDocument(out, doc, version);
    if (fault) *fault = out.fault().empty() ? out.textFault() : out.fault();
    return out.takeText();
}

namespace {
thread_local std::string lastLoadError;
thread_local std::string lastLoadNote;
} // namespace

const std::string& LastLoadErrorText() {
    return lastLoadError;
}

const std::string& LastLoadNoteText() {
    return lastLoadNote;
}

std::string WithLoadReason(const std::string& text) {
    return lastLoadError.empty() ? text : text + "\n" + lastLoadError;
}

namespace {
// Where a read went wrong in the text, for Save's read-back: the line the
// reader stopped at when it threw, and the first line the top level did not
// take as a value or a section (the writer writes none, so a record before it
// ended its section early); 0 when there is none.
struct ReadTrace {
    size_t stoppedLine = 0;
    size_t strayLine = 0;
};

int readDocumentText(RDocument& doc, std::string_view text, ReadTrace* trace);
} // namespace

int ReadDocumentText(RDocument& doc, std::string_view text) {
    return readDocumentText(doc, text, nullptr);
}

namespace {
int readDocumentText(RDocument& doc, std::string_view text, ReadTrace* trace) {
    lastLoadError.clear();
    DocumentLineReader in(text);
    bool reading = false;
    try {
        const int head = headerCode(text);
        if (head != loadOK) return head;
        reading = true;
        std::string first;
        in.next(first);

        doc.gReset();
        if (doc.mesh) doc.mesh->state = 1;

        std::string line;
        while (in.next(line)) {
            const auto items = SplitCommaText(line);
            const std::string keyword = UpperAscii(ItemText(items, 0));
            if (readSingleValue(keyword, items, doc)) continue;
            if (readFrameSection(keyword, in, doc)) continue;
            if (ReadConditionSection(keyword, in, doc)) continue;
            if (ReadGeometrySection(keyword, items, in, doc)) continue;
            if (ReadPlotSection(keyword, in, doc)) continue;
            if (trace && trace->strayLine == 0) trace->strayLine = in.lineCount();
            if (items.size() == 1) skipUnknownSection(in);
        }
        reading = false;
        FitScalarArrays(doc);
        ValidateGeometry(doc);
        SettleHalfCircleHandles(doc);
        return loadOK;
    } catch (const DocumentReadError& e) {
        if (trace && reading) trace->stoppedLine = in.lineCount();
        FitScalarArrays(doc);
        lastLoadError = e.what;
        return loadReadError;
    } catch (const std::bad_alloc&) {
        lastLoadError = "there is not enough memory to read it";
        return loadReadError;
    } catch (const std::length_error&) {
        lastLoadError = "there is not enough memory to read it";
        return loadReadError;
    }
}
} // namespace

int SaveDocument(const RDocument& doc, const std::string& folder, const std::string& name,
                 int32_t version) {
    return SaveDocument(doc, folder, name, version, SaveOptions{});
}

std::string DocumentSaveProblem(const RDocument& doc) {
    const long long autoDelt = autoDeltValue(doc);
    if (autoDelt < std::numeric_limits<int32_t>::min() ||
        autoDelt > std::numeric_limits<int32_t>::max())
        return "the automatic time step count " + std::to_string(autoDelt) + " is out of range";
    std::string why = GeometrySaveProblem(doc);
    if (why.empty()) why = PlotSaveProblem(doc);
    return why;
}

namespace {

// "line N (in $SECTION)" for line `number` (from 1) of the text as the reader
// counts lines; the section is the last keyword line at or before it that is
// not an end line.
std::string lineAndSection(std::string_view text, size_t number) {
    DocumentLineReader in(text);
    std::string_view line;
    std::string section = "the header";
    size_t at = 0;
    try {
        while (at < number && in.next(line)) {
            ++at;
            if (line.empty() || line[0] != '$') continue;
            const std::string_view word = line.substr(0, line.find_first_of(" ,\t"));
            if (UpperAscii(word) != "$END") section = std::string(word.substr(0, 40));
        }
    } catch (const DocumentReadError&) {
    }
    return "line " + std::to_string(number) + " (in " + section + ")";
}

// The line (from 1, as the reader counts lines) holding byte `offset`.
size_t lineAt(std::string_view text, size_t offset) {
    DocumentLineReader in(text.substr(0, offset));
    std::string_view line;
    size_t number = 0;
    try {
        while (in.next(line))
            ++number;
    } catch (const DocumentReadError&) {
    }
    // An offset at the start of a line belongs to that line, not the one
    // before it.
    const bool startsLine =
        offset == 0 || text[offset - 1] == '\n' ||
        (text[offset - 1] == '\r' && (offset == text.size() || text[offset] != '\n'));
    return startsLine ? number + 1 : std::max<size_t>(number, 1);
}

} // namespace

namespace {
// DocumentReadBackProblem, and with `drawn` the drawing read back compared
// with that document's.
std::string readBackProblem(std::string_view text, int32_t version, const RDocument* drawn) {
    const std::string loadError = lastLoadError;
    RDocument back;
    ReadTrace trace;
    const int code = readDocumentText(back, text, &trace);
    std::string why;
    if (code != loadOK) {
        const std::string reason =
            lastLoadError.empty() ? "code " + std::to_string(code) : lastLoadError;
        // A line the top level does not take follows the record that ended
        // its section early; the header alone decides codes 2 and 3.
        const size_t line = code != loadReadError ? 1
                            : trace.strayLine > 1 ? trace.strayLine - 1
                                                  : trace.stoppedLine;
        why = (line ? lineAndSection(text, line) + " " : std::string("the document ")) +
              "would not read back as written: Open would refuse it (" + reason + ")";
    } else {
        // Written again and compared as it is written: every byte counts,
        // but no second copy of the text is kept.
        DocumentTextWriter again;
        again.compareWith(text);
        writeDocument(again, back, version);
        const size_t k = again.firstDifference();
        if (k != std::string_view::npos) {
            // A section that ended early may still read: its record comes
            // before the first line that differs.
            size_t line = lineAt(text, k);
            if (trace.strayLine > 1) line = std::min(line, trace.strayLine - 1);
            why = lineAndSection(text, line) + " would not read back as written";
        } else if (drawn && drawn->mesh && back.mesh) {
            why = DrawingReadBackProblem(*drawn->mesh, *back.mesh);
        }
    }
    lastLoadError = loadError;
    return why;
}
} // namespace

std::string DocumentReadBackProblem(std::string_view text, int32_t version) {
    return readBackProblem(text, version, nullptr);
}

std::string SavedDocumentBytes(const RDocument& doc, int32_t version, std::string& refusal) {
    refusal = DocumentSaveProblem(doc);
    if (!refusal.empty()) return {};
    DocumentTextWriter out;
    out.reserve(estimatedBytes(doc) + 3);
    out.text("\xEF\xBB\xBF");
    writeDocument(out, doc, version);
    refusal = out.fault();
    if (refusal.empty()) refusal = textProblem(out.text(), out);
    if (refusal.empty()) refusal = out.textFault();
    // The last guard: what would be written is read back and written again.
    if (refusal.empty())
        refusal = readBackProblem(std::string_view(out.text()).substr(3), version, &doc);
    if (!refusal.empty()) return {};
    return out.takeText();
}

int SaveDocument(const RDocument& doc, const std::string& folder, const std::string& name,
                 int32_t version, const SaveOptions& options) {
    auto failed = [&](int code, const std::string& why) {
        if (options.reason) *options.reason = why;
        return code;
    };
    // Nothing is written that Open would refuse: the old file stays.
    std::string text;
    try {
        std::string why;
        text = SavedDocumentBytes(doc, version, why);
        if (!why.empty()) return failed(saveWriteError, why);
    } catch (const std::exception& e) {
        return failed(saveWriteError,
                      std::string("the document could not be put together: ") + e.what());
    } catch (...) {
        return failed(saveWriteError, "the document could not be put together");
    }
    platform::AtomicFile file(DocumentPath(folder, name));
    if (!file.open()) return failed(saveCannotCreate, file.errorText());
    file.write(text);
    if (options.beforeReplace && file.status() == platform::WriteStatus::Ok)
        options.beforeReplace(file.descriptor());
    if (file.commit() != platform::WriteStatus::Ok) return failed(saveWriteError, file.errorText());
    return saveOK;
}

namespace {
// Codes 2, 3 or 4 that the first line alone decides; 0 when it passes.
int headerCode(std::string_view text) {
    try {
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        const auto head = SplitCommaText(text.substr(0, text.find_first_of("\r\n")));
        if (head.empty() || UpperAscii(head[0]) != "$TARVO") return loadNotDocument;
        if (ItemInt(head, 1) >= kFirstRefusedVersion) return loadTooNew;
        return loadOK;
    } catch (const DocumentReadError&) {
        return loadReadError;
    }
}
} // namespace

int LoadDocument(RDocument& doc, const std::string& folder, const std::string& name) {
    return LoadDocument(doc, folder, name, kMaxDocumentBytes);
}

int LoadDocument(RDocument& doc, const std::string& folder, const std::string& name,
                 size_t maxBytes) {
    lastLoadError.clear();
    lastLoadNote.clear();
    const std::string path = DocumentPath(folder, name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return loadCannotOpen;
    std::ifstream file(path, std::ios::binary);
    if (!file) return loadCannotOpen;

    if (!folder.empty()) {
        if (!std::filesystem::exists(folder, ec)) std::filesystem::create_directory(folder, ec);
        std::filesystem::current_path(folder, ec);
    }

    // Far beyond any document of ours: refused from its size on disk, once
    // the first line has said whether it is a document at all. `size` is
    // the file's size, or what a growing file had when it passed the bound.
    auto tooLarge = [&](std::string_view head, uintmax_t size, bool growing) {
        const int code = headerCode(head);
        if (code == loadOK) {
            const bool separated = !folder.empty() && folder.back() == '/';
            lastLoadError = "the file '" + (separated ? folder + name : path) +
                            "' is larger than any document: it has " +
                            (growing ? "at least " : "") + std::to_string(size) +
                            " bytes, a document at most " + std::to_string(maxBytes) + " bytes";
        }
        return code == loadOK ? loadReadError : code;
    };
    char buffer[65536];
    const auto onDisk = std::filesystem::file_size(path, ec);
    if (!ec && onDisk > maxBytes) {
        file.read(buffer, static_cast<std::streamsize>(std::min<size_t>(sizeof buffer, maxBytes)));
        return tooLarge(std::string_view(buffer, static_cast<size_t>(file.gcount())), onDisk,
                        false);
    }
    // Read straight into a buffer of the size on disk, left uninitialised;
    // what the file has beyond that size (it may still grow) is appended
    // after it, within the bound.
    std::unique_ptr<char[]> whole;
    size_t have = 0;
    if (!ec && onDisk > 0) {
        whole = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(onDisk));
        file.read(whole.get(), static_cast<std::streamsize>(onDisk));
        have = static_cast<size_t>(file.gcount());
    }
    std::string grown;
    while (file) {
        file.read(buffer, sizeof buffer);
        const auto got = static_cast<size_t>(file.gcount());
        if (const uintmax_t seen = have + grown.size() + got; seen > maxBytes) {
            if (grown.empty() && have > 0)
                return tooLarge(std::string_view(whole.get(), have), seen, true);
            return tooLarge(grown.empty() ? std::string_view(buffer, got) : grown, seen, true);
        }
        if (got > 0 && grown.empty() && have > 0) grown.assign(whole.get(), have);
        grown.append(buffer, got);
    }
    if (file.bad()) return loadReadError;
    const std::string_view text = grown.empty() ? std::string_view(whole.get(), have) : grown;

    const int code = ReadDocumentText(doc, text);
    if (code != loadOK) return code;
    doc.hasFileName = true;
    doc.modified = false;
    // Outlines that are not the drawing's faces (twins, as an older Delete
    // wrote them, or a region without its outline) are made the faces: no
    // edit could mend them, and make grid would refuse them. A document
    // holding a mesh keeps its outlines, which the cells and the integral
    // tables name by index; records that are no drawing are left alone.
    const RTriangleMesh* drawn = doc.mesh.get();
    if (drawn && drawn->state != 2 && drawn->gridPoints.empty() && drawn->cells.empty()) {
        const int mended = MendOutlineFaces(*doc.mesh);
        if (mended > 0) {
            doc.modified = true;
            lastLoadNote = "Changed: the outlines did not follow the drawing's faces and were made "
                           "anew, each region as it was (" +
                           std::to_string(mended) + (mended == 1 ? " outline" : " outlines") +
                           " made or dropped).";
        }
    }
    if (doc.mesh) {
        doc.mesh->undoOldest = 0;
        doc.mesh->undoCurrent = 0;
        doc.mesh->undoCount = 0;
        // Without this a document opened outside the window would mesh at the
        // fresh model's tolerance, whatever the size of its drawing.
        doc.mesh->setTolerance(drawingTolerance(*doc.mesh));
    }
    return loadOK;
}

} // namespace tarvo
