// The edit menu's clipboard commands: copy the shown picture (whole or
// without its blank margins) and paste a picture, as CF_DIB only.
#pragma once

class ViewerWindow;

// Commands 104 (skipBlank 0) and 140 (skipBlank 1): the whole picture, or
// the smallest rectangle holding every pixel that is not 0, as one CF_DIB.
// Nothing is said when the block cannot be made or the clipboard is busy.
void CopyImage(ViewerWindow& w, int skipBlank);
// Command 105: the clipboard's CF_DIB becomes the shown picture, held by
// slot 1 and named "notitle" in the shown file's directory; the list and
// the list position stay.
void PasteImage(ViewerWindow& w);
