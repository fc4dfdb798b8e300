#include "wizard/message_dialog_panel.h"

#include "ui/skin_image.h"
#include "ui/window_effects.h"

void PlaceMessageDialog(HWND dialog) {
    MoveWindow(dialog, 0, 0, kMessageDialogWidth, kMessageDialogHeight, FALSE);
    CentreWindow(dialog);
    SetCutCornerRegion(dialog, kMessageDialogOutline);
}

void ComposeMessagePanel(HWND dialog, CSurface& panel) {
    CImage picture;
    LoadSkinImage(picture, kMessageDialogPanel);
    HDC windowDc = GetDC(dialog);
    panel.Create(windowDc, picture.GetWidth(), picture.GetHeight());
    ReleaseDC(dialog, windowDc);
    SetBkMode(panel.Dc(), TRANSPARENT);
    if (!picture.IsNull()) picture.Draw(panel.Dc(), 0, 0, picture.GetWidth(), picture.GetHeight(), 0, 0);
}

void CreateDialogButtons(HWND dialog, const DialogButtons& layout, CPngButton (&buttons)[2]) {
    for (int i = 0; i < layout.count; ++i) {
        const DialogButton& button = layout.buttons[i];
        const RECT rect = {button.rect.left, button.rect.top, button.rect.right, button.rect.bottom};
        buttons[i].Create(dialog, rect, button.windowName, WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, button.id,
                          button.imageNumber);
    }
}
