#pragma once
// What the quit and message dialogs share: a 300 x 150 window with cut corners
// centred on its owner, the grey panel picture composed once as its background,
// and the picture buttons of its layout.

#include <windows.h>

#include "platform/surface.h"
#include "ui/png_button.h"
#include "wizard/message_dialog_layout.h"

// Sizes the dialog, centres it on its parent (or owner) and cuts its corners.
void PlaceMessageDialog(HWND dialog);

// Composes the panel picture onto a new surface of its size, text mode
// transparent. The picture is blended as it is, not premultiplied. A missing
// picture leaves an empty surface, so the erase then copies nothing.
void ComposeMessagePanel(HWND dialog, CSurface& panel);

// Creates the layout's buttons as visible picture buttons of the dialog.
void CreateDialogButtons(HWND dialog, const DialogButtons& layout, CPngButton (&buttons)[2]);
