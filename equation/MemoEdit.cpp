/*
 * Keeps the editor's text, selection and undo ring in step. A recorded edit normalizes its input,
 * clamps the selection, stores the removed and inserted text in the ring, and only then changes
 * the text through ReplaceSelection. Undo and Redo swap those two strings at the stored position
 * after checking that the expected one is there. Replace searches through a Finder, which uses
 * plain string search or, for whole words, the equation lexer on a UTF-8 copy whose byte offsets
 * are mapped back to UTF-16 positions.
 */
#include "equation/MemoEdit.h"

#include "equation/Lexer.h"
#include "platform/Prompt.h"

#include <algorithm>

namespace {

bool isHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void putUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-8 of `text` from `from` on, with the UTF-16 position of every byte
// offset (and of the end), so lexer positions map back to editor positions.
std::string toUtf8Mapped(const std::u16string& text, size_t from, std::vector<int>& u16At) {
    std::string out;
    u16At.clear();
    for (size_t i = from; i < text.size();) {
        char32_t cp = text[i];
        size_t units = 1;
        if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            cp = 0x10000 + ((char32_t(text[i]) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            units = 2;
        } else if (isHigh(text[i]) || isLow(text[i])) {
            // Half a pair has no UTF-8 form, so U+FFFD stands in; it still counts as one unit,
            // which keeps later positions right.
            cp = 0xFFFD;
        }
        const size_t before = out.size();
        putUtf8(out, cp);
        // Every byte of a character maps to the unit where the character starts: "é=" is three
        // bytes and gives 0, 0, 1, then 2 for the end.
        for (size_t b = before; b < out.size(); ++b)
            u16At.push_back(static_cast<int>(i));
        i += units;
    }
    u16At.push_back(static_cast<int>(text.size()));
    return out;
}

// Folding replaces one unit by one unit, so a match position found in folded text holds in the
// original too.
char16_t foldAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

std::u16string folded(std::u16string s) {
    for (char16_t& c : s)
        c = foldAscii(c);
    return s;
}

// Compares bytes, folding ASCII letters only. Bytes of longer UTF-8 characters lie outside a to z,
// so those characters must be identical even without matchCase.
bool sameToken(const std::string& a, const std::string& b, bool matchCase) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (!matchCase) {
            if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        }
        if (x != y) return false;
    }
    return true;
}

} // namespace

std::u16string NormalizeMemoText(std::u16string text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            out += u'\n';
            // CR LF is one break, so its LF is skipped: "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == 0x2029 || c == 0x2028 || c == 0xFDD0 || c == 0xFDD1) {
            // The editor's document would turn these into line breaks of its own.
            out += u'\n';
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string MemoFromUtf8(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        // These defaults stand when decoding fails: the bad byte gives one U+FFFD, and decoding
        // resumes at the very next byte.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b0 < 0x80) {
            cp = b0;
        } else {
            int need = (b0 & 0xE0) == 0xC0   ? 2
                       : (b0 & 0xF0) == 0xE0 ? 3
                       : (b0 & 0xF8) == 0xF0 ? 4
                                             : 0;
            if (need && i + need <= text.size()) {
                char32_t v = b0 & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
                bool ok = true;
                for (int k = 1; k < need; ++k) {
                    const auto b = static_cast<unsigned char>(text[i + k]);
                    if ((b & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (b & 0x3F);
                }
                // Values past 0x10FFFF cannot be written as a surrogate pair, and a lone surrogate
                // value would look like half of one.
                if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        if (cp >= 0x10000) {
            out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += len;
    }
    return NormalizeMemoText(std::move(out));
}

std::string MemoToUtf8(const std::u16string& text) {
    std::vector<int> unused;
    return toUtf8Mapped(text, 0, unused);
}

std::u16string MemoToCrLf(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 8);
    for (char16_t c : text) {
        // Expects "\n" as the only line break; a CR already in front of it would be doubled.
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

// A depth of at least 1 keeps the modulo operations valid. undoDepth must stay declared before
// undoRing, since it is initialized first and gives the ring its size.
RMemoEdit::RMemoEdit(int depth) : undoDepth(depth > 1 ? depth : 1), undoRing(undoDepth) {}

int RMemoEdit::UndoCount() const {
    // Adding undoDepth keeps the difference from going negative after a wrap: oldest 4 and current
    // 1 at depth 5 give (1 - 4 + 5) % 5 = 2.
    return (undoCurrent - undoOldest + undoDepth) % undoDepth;
}

int RMemoEdit::RedoCount() const {
    return (undoNewest - undoCurrent + undoDepth) % undoDepth;
}

void RMemoEdit::incUndoCounter() {
    undoCurrent = (undoCurrent + 1) % undoDepth;
    // Equal indices mean an empty ring, so a full one gives up its oldest record. At depth 3, the
    // third edit brings undoCurrent back to 0 and moves undoOldest to 1, which leaves two records
    // to undo.
    if (undoCurrent == undoOldest) undoOldest = (undoCurrent + 1) % undoDepth;
}

void RMemoEdit::decUndoCounter() {
    // Does not stop at undoOldest; Undo asks CanUndo first.
    undoCurrent = undoCurrent == 0 ? undoDepth - 1 : undoCurrent - 1;
}

void RMemoEdit::ClearRing() {
    for (SMemoUndo& r : undoRing)
        r = SMemoUndo{};
    undoOldest = undoCurrent = undoNewest = 0;
}

void RMemoEdit::advanceAfterRecord() {
    incUndoCounter();
    // A new edit ends the redo chain: records undone before it can no longer be reached.
    undoNewest = undoCurrent;
}

void RMemoEdit::Record(std::u16string removed, std::u16string inserted) {
    SMemoUndo& r = undoRing[undoCurrent];
    r.removedText = std::move(removed);
    r.insertedText = std::move(inserted);
    // This is why Record runs before ReplaceSelection, which moves selStart behind the new text.
    r.caret = selStart;
    advanceAfterRecord();
}

void RMemoEdit::RecordExternal(int pos, std::u16string removed, std::u16string inserted) {
    SMemoUndo& r = undoRing[undoCurrent];
    r.removedText = std::move(removed);
    r.insertedText = std::move(inserted);
    r.caret = pos;
    advanceAfterRecord();
}

void RMemoEdit::Load(const std::u16string& newText) {
    text = NormalizeMemoText(newText);
    selStart = selLength = 0;
}

void RMemoEdit::SetSelection(int start, int length) {
    const int n = static_cast<int>(text.size());
    start = std::clamp(start, 0, n);
    // Start is clamped first, so that n - start cannot be negative: in a text of 5, start 4 and
    // length 9 become 4 and 1.
    length = std::clamp(length, 0, n - start);
    selStart = start;
    selLength = length;
}

std::u16string RMemoEdit::SelText() const {
    // substr throws when selStart lies behind the end, so the editing methods call SetSelection
    // first.
    return text.substr(selStart, selLength);
}

void RMemoEdit::ReplaceSelection(const std::u16string& s) {
    // The fields are public and the text may have become shorter, so the selection is clamped
    // again before use.
    SetSelection(selStart, selLength);
    text.replace(selStart, selLength, s);
    selStart += static_cast<int>(s.size());
    selLength = 0;
}

void RMemoEdit::Type(const std::u16string& raw) {
    const std::u16string s = NormalizeMemoText(raw);
    SetSelection(selStart, selLength);
    Record(SelText(), s);
    ReplaceSelection(s);
}

bool RMemoEdit::Backspace() {
    SetSelection(selStart, selLength);
    // The sum is zero only with the caret at the start and nothing selected; a selection that
    // begins at 0 is still deleted.
    if (selStart + selLength == 0) return false;
    if (selLength == 0) {
        // A line break is one position; a character outside the basic plane
        // is two, and is never split.
        int back = 1;
        if (selStart >= 2 && isLow(text[selStart - 1]) && isHigh(text[selStart - 2])) back = 2;
        SetSelection(selStart - back, back);
    }
    Record(SelText(), u"");
    ReplaceSelection(u"");
    return true;
}

bool RMemoEdit::Cut(std::u16string& removed) {
    SetSelection(selStart, selLength);
    if (selLength == 0) return false;
    removed = SelText();
    Record(removed, u"");
    ReplaceSelection(u"");
    return true;
}

bool RMemoEdit::Paste(const std::u16string& clip) {
    const std::u16string s = NormalizeMemoText(clip);
    // Leaves before anything is touched, so an empty clipboard does not delete the selection.
    if (s.empty()) return false;
    SetSelection(selStart, selLength);
    Record(SelText(), s);
    ReplaceSelection(s);
    return true;
}

bool RMemoEdit::Undo() {
    if (!CanUndo()) return false;
    // undoCurrent is the slot the next edit will use, so the last edit lies one step back.
    decUndoCounter();
    const SMemoUndo r = undoRing[undoCurrent];
    const size_t n = r.insertedText.size();
    // The range test on caret must come first, because compare throws when its start lies behind
    // the end of the text.
    if (r.caret < 0 || static_cast<size_t>(r.caret) > text.size() ||
        text.compare(r.caret, n, r.insertedText) != 0 || text.size() - r.caret < n) {
        // If one record does not fit the text, the positions of the others cannot be relied on
        // either, so all are dropped.
        ClearRing();
        return false;
    }
    selStart = r.caret;
    selLength = static_cast<int>(n);
    ReplaceSelection(r.removedText);
    return true;
}

bool RMemoEdit::Redo() {
    if (!CanRedo()) return false;
    // After an undo, undoCurrent rests on the record just undone, so Redo reads it before stepping
    // forward.
    const SMemoUndo r = undoRing[undoCurrent];
    const size_t n = r.removedText.size();
    if (r.caret < 0 || static_cast<size_t>(r.caret) > text.size() || text.size() - r.caret < n ||
        text.compare(r.caret, n, r.removedText) != 0) {
        ClearRing();
        return false;
    }
    selStart = r.caret;
    selLength = static_cast<int>(n);
    ReplaceSelection(r.insertedText);
    // Steps without incUndoCounter or advanceAfterRecord: undoOldest must stay, and moving
    // undoNewest would cut off the redo records still ahead.
    undoCurrent = (undoCurrent + 1) % undoDepth;
    return true;
}

// Finds matches in one fixed text; the text is converted for the lexer once.
struct RMemoEdit::Finder {
    // A reference, so the text must not change while next is still being called; Replace alters it
    // only after its last search.
    const std::u16string& text;
    std::u16string find;
    bool matchCase;
    bool wholeWord;
    std::u16string foldedText;
    std::string utf8; // text from `base` on, for the lexer
    std::string findUtf8;
    std::vector<int> u16At; // byte offset in utf8 -> position in text
    size_t base = 0;

    Finder(const std::u16string& t, const std::u16string& f, bool mc, bool ww, size_t from)
        : text(t), find(f), matchCase(mc), wholeWord(ww) {
        if (wholeWord) {
            base = from;
            utf8 = toUtf8Mapped(text, base, u16At);
            findUtf8 = MemoToUtf8(find);
        } else if (!matchCase) {
            foldedText = folded(text);
            find = folded(find);
        }
    }

    int next(size_t from) const {
        if (from >= text.size()) return -1;
        if (!wholeWord) {
            const std::u16string& hay = matchCase ? text : foldedText;
            const size_t at = hay.find(find, from);
            return at == std::u16string::npos ? -1 : static_cast<int>(at);
        }
        // `from` lies at or behind `base`; find its byte offset.
        auto it = std::lower_bound(u16At.begin(), u16At.end(), static_cast<int>(from));
        // u16At never decreases, so the search lands on the first byte of the character at `from`.
        // After a match, that is the end of the matched token, and the lexer goes on at a token
        // boundary.
        int pos = static_cast<int>(it - u16At.begin());
        std::string token;
        int code = 0;
        while (pos >= 0 && pos < static_cast<int>(utf8.size())) {
            const int q = getToken(utf8, pos, token, code);
            if (q < 0) break;
            // The search text is compared with one whole token, so "a+b" is never found as a whole
            // word. Equal tokens have equal UTF-16 length, so the start is the mapped end minus
            // find.size().
            if (sameToken(token, findUtf8, matchCase))
                return u16At[q] - static_cast<int>(find.size());
            pos = q;
        }
        return -1;
    }
};

int RMemoEdit::Replace(int replace, const std::u16string& findRaw, const std::u16string& replaceRaw,
                       int matchCase, int wholeWord, int replaceAll) {
    message.clear();
    auto say = [this](const std::string& text) {
        if (deferMessages)
            message = text;
        else
            platform::ShowMessage(text);
    };
    const std::u16string find = NormalizeMemoText(findRaw);
    // An empty search text would match without moving forward, and the replace-all loop would not
    // end.
    if (find.empty()) return 0;
    const std::u16string with = NormalizeMemoText(replaceRaw);
    SetSelection(selStart, selLength);
    const bool all = replace && replaceAll;
    // Saves the text before the change straight into the current slot; it becomes a record only
    // with advanceAfterRecord at the end.
    if (all) undoRing[undoCurrent].removedText = text;

    // Finding starts behind the selection, so repeated calls move on to the next match. Replacing
    // starts at the selection itself, so a match just found is the one replaced.
    size_t p = replace ? selStart : selStart + selLength;
    // The search goes back to the top only when it would start at the end; otherwise text before p
    // is not searched, and a replace-all leaves it as it is.
    if (p >= text.size()) p = 0;
    int count = 0;

    if (!all) {
        const Finder finder(text, find, matchCase != 0, wholeWord != 0, p);
        const int m = finder.next(p);
        if (m < 0) {
            say("No match strings");
            return 0;
        }
        // Selecting the match gives Record its position and removed text; for a plain find, the
        // selection is itself the result.
        SetSelection(m, static_cast<int>(find.size()));
        count = 1;
        if (!replace) return count;
        Record(SelText(), with);
        ReplaceSelection(with);
        return count;
    }

    // The whole result is built in one string; text inserted by a
    // replacement is never searched again.
    {
        const Finder finder(text, find, matchCase != 0, wholeWord != 0, p);
        std::u16string out = text.substr(0, p);
        size_t pos = p;
        size_t caretEnd = 0;
        while (pos < text.size()) {
            const int m = finder.next(pos);
            if (m < 0) break;
            // Copies the stretch between matches, then the replacement. With "X" to "YY" in "aXbX"
            // from 0, out grows to "aYY", then "aYYbYY", and the caret ends at 6.
            out.append(text, pos, m - pos);
            out += with;
            caretEnd = out.size();
            pos = m + find.size();
            ++count;
        }
        if (count > 0) {
            out.append(text, pos, std::u16string::npos);
            text = std::move(out);
            selStart = static_cast<int>(caretEnd);
            selLength = 0;
        }
    }
    // Still the slot that received the old text above, so a single Undo takes back all
    // replacements together.
    SMemoUndo& r = undoRing[undoCurrent];
    r.insertedText = text;
    r.caret = 0;
    advanceAfterRecord();
    say(std::to_string(count) + " replaced.");
    return count;
}
