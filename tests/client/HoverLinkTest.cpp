/*
 * Feeds made-up mouse events to the link control and checks its colours, tooltip, cursor and click
 * notice. The events are delivered directly, so each effect can be checked on the next line
 * without running the event loop. The links are children of a parent on the stack, which deletes
 * them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "client/HoverLink.h"
#include "client/UrlOpener.h"
#include "tests/client/QtTestApp.h"

TEST(HoverLink, ColoursFollowTheMouse) {
    TestApp();
    QWidget parent;
    auto* link = new CHoverLink(&parent);
    link->SetWindowText("同意");
    EXPECT_EQ(link->CurrentTextColor(), QColor(0, 0, 238));

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(link, &enter);
    EXPECT_TRUE(link->IsHovering());
    EXPECT_EQ(link->CurrentTextColor(), link->palette().color(QPalette::Highlight));
    EXPECT_EQ(link->palette().color(QPalette::WindowText), link->CurrentTextColor());

    // The arguments are the normal, visited and hover colours. As the mouse is over the link, the
    // third must apply at once, without a new enter event.
    link->SetColors(MakeRgb(1, 2, 3), MakeRgb(4, 5, 6), MakeRgb(7, 8, 9));
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(7, 8, 9));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->IsHovering());
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(1, 2, 3));
    link->SetVisited(true);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(4, 5, 6));
}

TEST(HoverLink, TooltipAndCursor) {
    TestApp();
    QWidget parent;
    parent.setCursor(Qt::CrossCursor);

    auto* named = new CHoverLink(&parent);
    named->SetWindowText("拒绝");
    // Called by hand because this parent is not shown yet; showing it would do the same.
    named->Subclass();
    EXPECT_EQ(named->toolTip(), QString::fromUtf8(u8"拒绝"));  // empty link text: the window text
    EXPECT_EQ(named->cursor().shape(), Qt::PointingHandCursor);

    auto* explicitText = new CHoverLink(&parent);
    explicitText->SetWindowText("x");
    explicitText->SetLinkText("<b>tip</b>");
    // Without a cursor of its own the widget takes its parent's, hence the cross checked below.
    explicitText->SetOverCursor(std::nullopt);
    parent.show();  // showing subclasses the controls not yet subclassed
    // A name that looks like markup is shown as it stands, not as bold.
    EXPECT_EQ(explicitText->toolTip(), "<p style='white-space:pre'>&lt;b&gt;tip&lt;/b&gt;</p>");
    explicitText->SetLinkText("");
    EXPECT_EQ(explicitText->toolTip(), "x");
    EXPECT_EQ(explicitText->textFormat(), Qt::PlainText);
    EXPECT_FALSE(explicitText->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(explicitText->cursor().shape(), Qt::CrossCursor);  // the parent's
}

TEST(HoverLink, ClickNotifiesTheOwnerAndOpensNothing) {
    TestApp();
    std::vector<std::string> launched;
    // The launcher applies to the whole process and refers to a local vector, so it has to be
    // reset before the test returns.
    SetUrlLauncher([&](const std::string& url) { launched.push_back(url); });
    QWidget parent;
    auto* link = new CHoverLink(&parent);
    link->resize(40, 16);
    link->SetDlgCtrlID(1203);
    link->SetLinkText("file:///etc/passwd");
    std::vector<int> commands;
    link->SetCommandHandler([&](int id) { commands.push_back(id); });

    auto click = [&](QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(link, &press);
        QApplication::sendEvent(link, &release);
    };
    click(QPointF(5, 5));
    // The link is 40 pixels wide, so x = 80 lies outside it. sendEvent delivers the event anyway,
    // which leaves the hit test to the control.
    click(QPointF(80, 5));  // released outside: no click
    EXPECT_EQ(commands, std::vector<int>{1203});
    EXPECT_TRUE(launched.empty());
    // Were an owner to open the link text, the opener would refuse it.
    EXPECT_FALSE(OpenWebUrl("file:///etc/passwd"));
    EXPECT_TRUE(launched.empty());
    SetUrlLauncher({});
}
