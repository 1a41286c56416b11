// The program's own clipboard copies (Copy Title, Copy URL), told apart from text that
// another program copied, so that the automatic paste does not analyse them.
#pragma once

#include <QString>

/// Puts text on the clipboard, marked as this program's own copy.
void CopyToClipboard(const QString& text);

/// Whether the clipboard holds a copy this program made: the platform says the program
/// owns the clipboard, or the data carries this process's mark (platforms that do not
/// tell ownership, such as the offscreen one, still see the mark).
bool ClipboardHoldsOwnCopy();
