// User-added scalars, boundary conditions and region initial conditions of
// the project document.
#include "document/CommaText.h"
#include "document/DocumentSections.h"
#include "platform/NumberFormat.h"

namespace tarvo {

namespace {

// The set becomes its type followed by its expressions in index order, the layout readBoundarySet
// takes apart again; change one and the other must follow.
std::vector<std::string> boundaryItems(const RBoundarySet& set) {
    std::vector<std::string> items;
    items.reserve(11);
    items.push_back(platform::Format("%d", set.type));
    for (const auto& e : set.expr)
        items.push_back(e);
    return items;
}

// Item 0 is the type and item k + 1 goes to expr[k], so the last expression, expr[9], comes from
// item 10. A line of fewer than eleven items throws in ItemText; further items are ignored.
RBoundarySet readBoundarySet(const std::vector<std::string>& items) {
    RBoundarySet set;
    set.type = ItemInt(items, 0);
    for (size_t k = 0; k < 10; ++k)
        set.expr[k] = ItemText(items, k + 1);
    return set;
}

// A section of records ends at a record whose first item is an unquoted
// "$END" in any case; a text reading so is written quoted.
bool isEndRecord(std::string_view raw) {
    return StartsWithEndItem(raw);
}

// Passes the same flag as DocumentLineReader::nextItems, so a line taken with nextRaw to test for
// the end splits just as nextItems would split it.
std::vector<std::string> recordItems(std::string_view raw, char quote = '"') {
    return SplitCommaText(raw, quote, true);
}

// The list is built aside and moved in at the end, so a record that throws leaves doc.uas as it
// was. The boundary and region readers take their number of scalars from doc.uasCount(), so this
// section has to be read before theirs.
void readScalarSettings(DocumentLineReader& in, RDocument& doc) {
    std::vector<RUAS> list;
    for (;;) {
        const std::string raw = in.nextRaw();
        if (isEndRecord(raw)) break;
        // Names are quoted with an apostrophe here, as WriteScalarSections writes them; the other
        // records in this section group use the double quote.
        const auto items = recordItems(raw, '\'');
        RUAS s;
        s.type = ItemInt(items, 0);
        s.convection = ItemInt(items, 1);
        s.timeDependency = ItemInt(items, 2);
        s.u0 = ItemReal(items, 3);
        s.v0 = ItemReal(items, 4);
        s.name = ItemText(items, 5);
        s.omega = ItemReal(items, 6);
        // The flags are not part of the record, so each scalar read starts with none set.
        s.calcFlags = 0;
        // The eighth item may be absent: a record of seven items gets -1, one of eight gets the
        // value of item 7.
        s.calcMethod = items.size() >= 8 ? ItemInt(items, 7) : -1;
        list.push_back(std::move(s));
    }
    doc.uas = std::move(list);
}

// A record spans several lines: flow, temperature, then one line per scalar, so with two scalars
// it takes four. The loop keeps one line read ahead, because only the line after a full record can
// be the end record.
void readBoundaryConditions(DocumentLineReader& in, RDocument& doc) {
    std::vector<RBC> list;
    const int32_t scalars = doc.uasCount();
    std::string raw = in.nextRaw();
    while (!isEndRecord(raw)) {
        RBC rec;
        rec.flow = readBoundarySet(recordItems(raw));
        // No end test is made inside a record: a bare end line here has too few items for a set
        // and throws.
        rec.temp = readBoundarySet(in.nextItems());
        raw = in.nextRaw();
        if (scalars > 0) {
            auto phi = std::make_shared<std::vector<RBoundarySet>>();
            for (int32_t k = 0; k < scalars; ++k) {
                phi->push_back(readBoundarySet(recordItems(raw)));
                // Leaves in raw the line after this scalar's, which for the last scalar is the
                // next record's flow line or the end record.
                raw = in.nextRaw();
            }
            rec.phi = std::move(phi);
        }
        list.push_back(std::move(rec));
    }
    doc.bc = std::move(list);
}

// Takes one text per scalar from item `first` on; with first = 3 and two scalars these are items 3
// and 4. No scalars give a null pointer rather than an empty list, and a record too short for the
// count throws.
std::shared_ptr<std::vector<std::string>> readScalarTexts(const std::vector<std::string>& items,
                                                          size_t first, int32_t scalars) {
    if (scalars <= 0) return nullptr;
    auto phi = std::make_shared<std::vector<std::string>>();
    for (int32_t k = 0; k < scalars; ++k)
        phi->push_back(ItemText(items, first + k));
    return phi;
}

void readFluidRegions(DocumentLineReader& in, RDocument& doc) {
    std::vector<RFLUID> list;
    for (;;) {
        const std::string raw = in.nextRaw();
        if (isEndRecord(raw)) break;
        const auto items = recordItems(raw);
        RFLUID rec;
        rec.u = ItemText(items, 0);
        rec.v = ItemText(items, 1);
        rec.T = ItemText(items, 2);
        rec.phi = readScalarTexts(items, 3, doc.uasCount());
        list.push_back(std::move(rec));
    }
    doc.fluid = std::move(list);
}

void readSolidRegions(DocumentLineReader& in, RDocument& doc) {
    std::vector<RSOLID> list;
    for (;;) {
        const std::string raw = in.nextRaw();
        if (isEndRecord(raw)) break;
        const auto items = recordItems(raw);
        RSOLID rec;
        rec.T = ItemText(items, 0);
        rec.phi = readScalarTexts(items, 1, doc.uasCount());
        list.push_back(std::move(rec));
    }
    doc.solid = std::move(list);
}

// Appends exactly uasCount() items whatever the length of phi: a null or short list is filled up
// with "0" and surplus entries are left out. readScalarTexts depends on this, since it throws on a
// missing item.
void appendScalarTexts(std::vector<std::string>& items, const RDocument& doc,
                       const std::shared_ptr<std::vector<std::string>>& phi) {
    for (int32_t k = 0; k < doc.uasCount(); ++k)
        items.push_back(phi && k < static_cast<int32_t>(phi->size()) ? (*phi)[k] : "0");
}

} // namespace

void WriteScalarSections(DocumentTextWriter& out, const RDocument& doc) {
    if (doc.uasCount() <= 0) return;
    out.line("$UAS_SETTING");
    for (size_t i = 0; i < doc.uas.size(); ++i) {
        const RUAS& s = doc.uas[i];
        // Names the record before its reals are written, so that a value that cannot be read back
        // is reported with this index.
        out.record("user-added scalar", static_cast<long long>(i));
        out.fixedInt(3, s.type);
        out.fixedInt(3, s.convection);
        out.fixedInt(3, s.timeDependency);
        // A finite real takes at most 22 characters (sign, 15 digits, point, a three-digit
        // exponent with its E and sign), so the field of 23 leaves a blank before it and no comma
        // is needed between u0 and v0.
        out.real23(s.u0, "u0");
        out.real23(s.v0, "v0");
        out.text(",");
        out.text(QuoteDocumentItem(s.name, '\''));
        out.text(",");
        out.real23(s.omega, "relaxation factor");
        out.text(",");
        out.integer(s.calcMethod);
        out.end();
    }
    out.line("$END");
    WriteRawSection(out, "$UAS_DIFFUSION", doc.equationList[eqScalarDiffusion]);
    WriteRawSection(out, "$UAS_SOURCE", doc.equationList[eqScalarSource]);
}

// The boundary and fluid tables are written even when empty: a document
// without the section reads as one default record, so leaving an empty table
// out would bring that record back on reading.
void WriteBoundarySection(DocumentTextWriter& out, const RDocument& doc) {
    out.line("$BOUNDARY_CONDITION");
    for (const auto& rec : doc.bc) {
        out.line(JoinDocumentItems(boundaryItems(rec.flow)));
        out.line(JoinDocumentItems(boundaryItems(rec.temp)));
        for (int32_t k = 0; k < doc.uasCount(); ++k) {
            // A missing scalar set is written as a default one, which keeps every record at two
            // lines plus one per scalar. With a line less the reader would take the next record's
            // flow line for a scalar.
            const bool have = rec.phi && k < static_cast<int32_t>(rec.phi->size());
            out.line(JoinDocumentItems(boundaryItems(have ? (*rec.phi)[k] : RBoundarySet{})));
        }
    }
    out.line("$END");
}

void WriteRegionSections(DocumentTextWriter& out, const RDocument& doc) {
    out.line("$FLUID_REGION");
    for (const auto& rec : doc.fluid) {
        std::vector<std::string> items{rec.u, rec.v, rec.T};
        appendScalarTexts(items, doc, rec.phi);
        out.line(JoinDocumentItems(items));
    }
    out.line("$END");
    // Unlike the fluid table, an empty solid table is left out altogether.
    if (doc.solidCount() > 0) {
        out.line("$SOLID_REGION");
        for (const auto& rec : doc.solid) {
            std::vector<std::string> items{rec.T};
            appendScalarTexts(items, doc, rec.phi);
            out.line(JoinDocumentItems(items));
        }
        out.line("$END");
    }
}

// Hands the section after the keyword to its reader, which consumes it through its end line. An
// unknown keyword returns false with nothing read, so the caller can still offer it elsewhere. The
// match is case-sensitive, and a DocumentReadError from a section passes through to the caller.
bool ReadConditionSection(const std::string& keyword, DocumentLineReader& in, RDocument& doc) {
    if (keyword == "$UAS_SETTING")
        readScalarSettings(in, doc);
    else if (keyword == "$UAS_DIFFUSION")
        doc.equationList[eqScalarDiffusion] = ReadRawSection(in);
    else if (keyword == "$UAS_SOURCE")
        doc.equationList[eqScalarSource] = ReadRawSection(in);
    else if (keyword == "$BOUNDARY_CONDITION")
        readBoundaryConditions(in, doc);
    else if (keyword == "$FLUID_REGION")
        readFluidRegions(in, doc);
    else if (keyword == "$SOLID_REGION")
        readSolidRegions(in, doc);
    else
        return false;
    return true;
}

// Brings the phi list of every record to uasCount() entries, or to null when there are no scalars.
// Entries are kept by index: going from two scalars to three keeps the first two and adds a
// default, going to one keeps the first.
void FitScalarArrays(RDocument& doc) {
    const auto n = static_cast<size_t>(doc.uasCount());
    for (auto& rec : doc.bc) {
        if (n == 0) {
            rec.phi.reset();
        } else if (!rec.phi || rec.phi->size() != n) {
            // A new list is made instead of resizing the old one, because the pointer is shared
            // and another holder must not see its list change.
            auto phi = std::make_shared<std::vector<RBoundarySet>>(n);
            if (rec.phi)
                for (size_t k = 0; k < n && k < rec.phi->size(); ++k)
                    (*phi)[k] = (*rec.phi)[k];
            rec.phi = std::move(phi);
        }
    }
    auto fitTexts = [n](std::shared_ptr<std::vector<std::string>>& texts) {
        if (n == 0) {
            texts.reset();
        } else if (!texts || texts->size() != n) {
            // New texts start as "0", the same filler appendScalarTexts writes for a missing one.
            auto phi = std::make_shared<std::vector<std::string>>(n, "0");
            if (texts)
                for (size_t k = 0; k < n && k < texts->size(); ++k)
                    (*phi)[k] = (*texts)[k];
            texts = std::move(phi);
        }
    };
    for (auto& rec : doc.fluid)
        fitTexts(rec.phi);
    for (auto& rec : doc.solid)
        fitTexts(rec.phi);
}

} // namespace tarvo
