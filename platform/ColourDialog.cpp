/*
 * Runs the toolkit's modal colour dialog over the owner's window and writes the choice back as a
 * COLORREF, only after OK.
 */
#include "platform/ColourDialog.h"

#include "platform/GdiObjects.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtWindow.h"

#include <QColorDialog>

BOOL ChooseColourModal(HWND owner, COLORREF* colour) {
    if (!colour)
        return FALSE;
    // Must precede the dialog, since Qt cannot make a widget without its application object.
    EnsureQtApplication();
    const COLORREF start = ResolveColor(*colour);
    QColorDialog dialog(QColor(GetRValue(start), GetGValue(start), GetBValue(start)), winqt::WidgetOf(owner));
    if (dialog.exec() != QDialog::Accepted)
        return FALSE;
    const QColor chosen = dialog.selectedColor();
    *colour = RGB(static_cast<BYTE>(chosen.red()), static_cast<BYTE>(chosen.green()),
                  static_cast<BYTE>(chosen.blue()));
    return TRUE;
}
