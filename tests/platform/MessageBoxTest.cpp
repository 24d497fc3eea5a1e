/*
 * Checks what a message box hands to a hook and answers, what it does with no hook set, and how
 * rectangles treat their edges. The hook is state shared by the whole program, so each message box
 * test keeps the previous one and puts it back at its end.
 */
#include "platform/base/AfxTypes.h"
#include "platform/qt/QtApplication.h"
#include "platform/windows/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

TEST(MessageBox, HookRecordsAndAnswers) {
    std::vector<MessageBoxRequest> seen;
    // The hook refers to the local `seen`, so it must be replaced before this test returns.
    MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return IDNO;
    });
    EXPECT_EQ(MessageBoxW(nullptr, u"Save?", u"", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, u"Save?");
    EXPECT_EQ(seen[0].type & MB_ICONMASK, MB_ICONQUESTION);
    SetMessageBoxHook(previous);
}

// Without a hook the box shows on screen and answers the button the user pressed, never
// its default button unseen.
TEST(MessageBox, WithoutAHookTheBoxShowsOnScreen) {
    EnsureQtApplication();
    const MessageBoxHook previous = SetMessageBoxHook(nullptr);
    QString shown;
    QTimer poll;
    // MessageBoxW does not return until the box is answered, so the click has to come from a timer
    // served by the box's own event loop. Ticks before the box is up find no modal box and do
    // nothing.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            poll.stop();
            shown = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    poll.start(5);
    EXPECT_EQ(MessageBoxW(nullptr, u"Keep the changes?", u"", MB_YESNO), IDNO);
    EXPECT_EQ(shown, "Keep the changes?");
    SetMessageBoxHook(previous);
}

TEST(CRect, HalfOpenGeometry) {
    CRect r(0, 0, 10, 10);
    EXPECT_TRUE(r.PtInRect(CPoint(9, 9)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));
    CRect i;
    EXPECT_FALSE(i.IntersectRect(r, CRect(10, 0, 20, 10))); // touching edges share no pixel
    EXPECT_TRUE(i.IsRectNull());
    EXPECT_TRUE(i.IntersectRect(r, CRect(5, 5, 20, 20)));
    EXPECT_EQ(i, CRect(5, 5, 10, 10));
    CRect u;
    EXPECT_TRUE(u.UnionRect(CRect(), CRect(1, 2, 3, 4))); // empty rectangles add nothing
    EXPECT_EQ(u, CRect(1, 2, 3, 4));
    CRect n(10, 10, 0, 0);
    EXPECT_TRUE(n.IsRectEmpty());
    n.NormalizeRect();
    EXPECT_EQ(n, CRect(0, 0, 10, 10));
    // 2 + 4 and 3 + 5.
    EXPECT_EQ(CRect(CPoint(2, 3), CSize(4, 5)).BottomRight(), CPoint(6, 8));
}
