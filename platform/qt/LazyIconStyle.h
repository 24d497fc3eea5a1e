// The application's style, as the toolkit would pick it, except that the pictures of the
// buttons a bar keeps hidden (a tool bar's overflow arrow, a docked bar's close and float
// buttons, window title buttons) are made when something first asks about them. Every tool
// bar and dock bar asks for those pictures as it is made, and making them reads image files
// through the image plugins; most of them are never shown, and the rest only after the
// window is up. No window of the program shows the style's window-menu picture: the style
// answers a blank one for it.
#pragma once

#include <QProxyStyle>

class LazyIconStyle : public QProxyStyle {
public:
    LazyIconStyle();                      // over the style the toolkit would choose
    explicit LazyIconStyle(QStyle* base); // takes `base`

    // Whether `which` is made on first use.
    static bool Defers(StandardPixmap which);

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
