// CGameView: the empty view of the client's single-document window; it
// draws nothing. The frame shows its splitter panes in its place.
#pragma once

#include <QWidget>

class CGameView : public QWidget {
public:
    explicit CGameView(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {}
};
