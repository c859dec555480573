#pragma once
// The equation editor's text, selection and undo ring, without a window.
// Positions count UTF-16 units with one unit per line break ("\n"), the same
// positions the editor window uses; CR LF exists only outside (documents,
// clipboard) and is converted where text enters or leaves.
#include <cstdint>
#include <string>
#include <vector>

// One edit of the ring.
struct SMemoUndo {
    std::u16string removedText;  // what the edit removed (whole text before, for a replace-all)
    std::u16string insertedText; // what it inserted (whole text after, for a replace-all)
    int32_t caret = 0;           // where it starts (0 for a replace-all)
};

// Line breaks of outside text ("\r\n", lone "\r", paragraph and line
// separators) become "\n", so every break is one position.
std::u16string NormalizeMemoText(std::u16string text);
std::u16string MemoFromUtf8(const std::string& text);
std::string MemoToUtf8(const std::u16string& text);
// For the clipboard: "\n" becomes "\r\n".
std::u16string MemoToCrLf(const std::u16string& text);

class RMemoEdit {
public:
    explicit RMemoEdit(int undoDepth);

    std::u16string text;
    int32_t selStart = 0;
    int32_t selLength = 0;

    // ---- the ring: N records, N - 1 usable
    const int undoDepth;
    std::vector<SMemoUndo> undoRing;
    int32_t undoOldest = 0;
    int32_t undoCurrent = 0;
    int32_t undoNewest = 0;

    bool CanUndo() const { return undoCurrent != undoOldest; }
    bool CanRedo() const { return undoCurrent != undoNewest; }
    int UndoCount() const; // records that can be undone
    int RedoCount() const;
    void incUndoCounter();
    void decUndoCounter();
    void ClearRing();
    // Records one edit starting at the selection start; the edit itself is
    // applied by the caller right after.
    void Record(std::u16string removed, std::u16string inserted);

    // Loads outside text: the ring is kept (its records are checked against
    // the text before they are replayed), the caret goes to the start.
    void Load(const std::u16string& newText);
    void SetSelection(int start, int length); // clamped to the text
    std::u16string SelText() const;

    // Replaces the selection, unrecorded; the caret ends behind the new text.
    void ReplaceSelection(const std::u16string& s);

    // ---- recorded edits
    // Typed characters, Enter ("\n"), and the name the reserved-name window types.
    void Type(const std::u16string& s);
    // false when nothing was deleted (caret at the very start).
    bool Backspace();
    // The selection (empty when none) is returned and deleted; false without one.
    bool Cut(std::u16string& removed);
    // false when `clip` is empty.
    bool Paste(const std::u16string& clip);
    // An edit made some other way (the window's own fallbacks): `removed` at
    // `pos` became `inserted`, already applied to `text`.
    void RecordExternal(int pos, std::u16string removed, std::u16string inserted);

    // Undo and redo check that the text they expect is in place; when it is
    // not (the text was loaded anew), the ring is emptied and false returned.
    bool Undo();
    bool Redo();

    // Find (replace 0), one replacement (replace 1, replaceAll 0) or a
    // replace-all (both 1); returns the number of matches found or replaced.
    // Shows "No match strings" / "<n> replaced." through the prompt service.
    int Replace(int replace, const std::u16string& find, const std::u16string& replaceText,
                int matchCase, int wholeWord, int replaceAll);
    // With this set, Replace keeps its message in `message` for the caller
    // to show once the window shows the result.
    bool deferMessages = false;
    std::string message;

private:
    // Start of the next match at or after `from` in `text`, -1 when none.
    struct Finder;
    void advanceAfterRecord();
};
