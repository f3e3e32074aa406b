/*
 * Keeps one skin for the whole process: the path of its skin.ini, a cache of the bitmaps loaded
 * from it, and the frames and dialogs that wear it. Loading, changing and removing all end in
 * Reset, which swaps the path, drops the cache and refreshes the registered widgets. Two event
 * filters do the work on the widgets, one painting dialog backgrounds and one placing the frame's
 * button, and both are children of the widget they watch.
 */
#include "platform/ui/SkinLibrary.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/ui/QtText.h"

namespace platform::ui {
namespace {

struct SkinState {
    std::string path;  // GBK
    std::uint32_t generation = 0;
    std::map<std::string, std::unique_ptr<QPixmap>> bitmaps;
    // QPointer turns null when Qt destroys the widget, so an entry may outlive its window and is
    // tested before use.
    std::vector<QPointer<QWidget>> frames;
    std::vector<QPointer<QWidget>> dialogs;
};

SkinState& State() {
    static SkinState s;
    return s;
}

// Takes three whitespace-separated integers and keeps the low byte of each, so "256 0 -1" gives 0,
// 0, 255. On failure out is untouched.
bool ParseColor(const std::string& text, QColor& out) {
    std::istringstream in(text);
    int r, g, b;
    if (!(in >> r >> g >> b)) return false;
    out = QColor(r & 255, g & 255, b & 255);
    return true;
}

std::string Read(std::string_view section, std::string_view key) {
    if (State().path.empty()) return {};
    return platform::GetPrivateProfileString(section, key, "", platform::GbkToPath(State().path));
}

// A colour that is missing or unreadable leaves that palette role as the widget had it.
void ApplyFrameLook(QWidget* w) {
    QPalette pal = w->palette();
    QColor c;
    if (ParseColor(Read("SkinFrame", "Color"), c)) pal.setColor(QPalette::Window, c);
    if (ParseColor(Read("SkinFrame", "TextColor"), c)) pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->update();
}

// Paints a dialog's background with the skin's dialog bitmap.
class DialogPainter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            if (auto* w = qobject_cast<QWidget*>(o)) {
                if (const QPixmap* bk = skinppGetBitmapRes("DialogBK")) {
                    QPainter p(w);
                    p.drawPixmap(w->rect(), *bk);
                }
            }
        }
        // Passing the event on lets the dialog draw its own content over the bitmap; true would
        // swallow the paint.
        return false;
    }
};

// Keeps the skin button at the frame's top right corner.
class ButtonPlacer : public QObject {
public:
    ButtonPlacer(QWidget* frame, QToolButton* button) : QObject(frame), button_(button) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) Place();
        return false;
    }
    void Place() {
        // The constructor made the frame the parent, which is what makes this cast valid.
        auto* frame = static_cast<QWidget*>(parent());
        button_->move(frame->width() - button_->width() - 4, 2);
        button_->raise();
    }

private:
    QToolButton* button_;
};

void Reset(std::string_view path) {
    SkinState& s = State();
    // The new path and the empty cache must be in place before the widgets are refreshed, or they
    // would read the old skin's colours and bitmap.
    s.path = std::string(path);
    s.bitmaps.clear();
    ++s.generation;
    for (auto& f : s.frames) {
        if (f) ApplyFrameLook(f);
    }
    for (auto& d : s.dialogs) {
        if (d) d->update();
    }
}

}  // namespace

int SkinLoad(std::string_view skinIni, int) {
    Reset(skinIni);
    return 1;
}

int SkinChange(std::string_view skinIni, int) {
    Reset(skinIni);
    return 1;
}

void SkinRemove() { Reset({}); }

std::string SkinCurrentPath() { return State().path; }

std::uint32_t SkinGeneration() { return State().generation; }

void SkinFrame(QWidget* frame, WindowId frameWindow, int) {
    if (!frame) return;
    State().frames.emplace_back(frame);
    ApplyFrameLook(frame);
    auto* button = new QToolButton(frame);
    button->setObjectName("skinButton");
    button->setText(FromGbk("皮肤"));
    button->adjustSize();
    auto* placer = new ButtonPlacer(frame, button);
    frame->installEventFilter(placer);
    // A frame already on screen may get no Show or Resize soon, so the button is placed once by
    // hand.
    placer->Place();
    QObject::connect(button, &QToolButton::clicked, frame, [button, frameWindow] {
        QRect r = button->geometry();
        PostMessage(frameWindow, WM_SKINMENU, 0, 0, std::make_shared<QRect>(r));
    });
}

void SkinWindowHidden(QWidget*) {}

void skinppSetDialogEraseBkgnd(QWidget* dialog, int on) {
    if (!dialog || !on) return;
    State().dialogs.emplace_back(dialog);
    auto* painter = new DialogPainter(dialog);
    painter->setObjectName("skinDialogBackground");
    dialog->installEventFilter(painter);
}

const QPixmap* skinppGetBitmapRes(std::string_view name) {
    SkinState& s = State();
    if (s.path.empty() || name.empty()) return nullptr;
    std::string key(name);
    auto it = s.bitmaps.find(key);
    if (it != s.bitmaps.end()) return it->second.get();
    std::string file = platform::GetPrivateProfileString("BitmapResource", key, "", platform::GbkToPath(s.path));
    std::unique_ptr<QPixmap> pix;
    if (!file.empty()) {
        auto folder = platform::GbkToPath(s.path).parent_path();
        auto resolved = platform::ResolveUnder(folder, file);
        if (resolved) {
            auto p = std::make_unique<QPixmap>();
            if (p->load(QString::fromStdString(resolved->string()))) pix = std::move(p);
        }
    }
    // Taken before the move empties pix; the pixmap itself stays put on the heap as the map grows.
    const QPixmap* result = pix.get();
    s.bitmaps.emplace(key, std::move(pix));  // a miss is remembered too
    return result;
}

}  // namespace platform::ui
