/*
 * Fills a grid of buttons from the picture files of a folder and reports the one clicked to the
 * owner window. Create does all the reading: it filters the files, sorts them by the number in
 * their names, then makes one button each and sizes the window to the rows. The folder must
 * therefore be set before Create, whereas the owner is looked at only when a face is clicked.
 * Apart from a click, losing activation or focus closes the window through HideUnlessHovered.
 */
#include "client/FacePickerWnd.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QPixmap>

#include <algorithm>
#include <tuple>
#include <climits>
#include <filesystem>
#include <sys/stat.h>

#include "client/GameMessages.h"
#include "client/ImageButton.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/Profile.h"

namespace fs = std::filesystem;

// "12a.bmp" gives 12, "a12.bmp" gives 0 and "-3.bmp" gives -3; Create drops the last two because
// it wants a number above 0.
int FaceNumberOfName(const std::string& name) {
    std::size_t i = 0;
    while (i < name.size() && (name[i] == ' ' || (name[i] >= '\t' && name[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < name.size() && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';
    // Capping at INT_MAX after every digit keeps a long run of digits from overflowing, and the
    // result fits an int even when negated.
    long long n = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
        n = std::min<long long>(n * 10 + (name[i] - '0'), INT_MAX);
    return static_cast<int>(negative ? -n : n);
}

namespace {

bool EndsWithBmp(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The cast matters because GBK bytes above 127 may be negative as char, which tolower does not
    // accept.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bmp";
}

// Read-only as the platform marks it: the owner may not write.
bool IsReadOnly(const fs::path& file) {
    struct stat st {};
    // A file whose state cannot be read counts as read-only, and so is left out.
    return ::stat(file.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

CFacePickerWnd::CFacePickerWnd(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setFocusPolicy(Qt::StrongFocus);
}

void CFacePickerWnd::Create() {
    if (m_bCreated) return;
    // Set before the folder is read, so a later call does nothing even if this one finds no faces.
    m_bCreated = true;
    struct Face {
        int number;
        std::string name;
        QImage image;
    };
    std::vector<Face> faces;
    fs::path dir = platform::ResolveCase(platform::GbkToPath(m_strFacesDir));
    // With an error code a missing or unreadable folder ends the loop instead of throwing, and the
    // grid is just empty.
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = platform::PathToGbk(it->path().filename());
        if (!EndsWithBmp(name) || !it->is_regular_file(ec) || IsReadOnly(it->path())) continue;
        int n = FaceNumberOfName(name);
        if (n <= 0) continue;
        QImage image(QString::fromStdString(it->path().string()));
        if (image.isNull()) continue;
        faces.push_back({n, name, std::move(image)});
    }
    // Sorted by number (then name), so the grid does not depend on the file system's order.
    std::sort(faces.begin(), faces.end(),
              [](const Face& a, const Face& b) { return std::tie(a.number, a.name) < std::tie(b.number, b.name); });
    // Cut after sorting, so the lowest numbers are the ones kept.
    if (faces.size() > kMaxFaces) faces.resize(kMaxFaces);

    fs::path ini = dir / "face.ini";
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const Face& f = faces[i];
        QPixmap pixmap = QPixmap::fromImage(
            f.image.size() == QSize(kPicture, kPicture)
                ? f.image
                : f.image.scaled(kPicture, kPicture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Only pure white becomes transparent; edge pixels that smooth scaling has blended stay
        // visible.
        pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 255, 255)));
        std::string remark = platform::GetPrivateProfileString("Remark", std::to_string(f.number), "", ini);
        remark = platform::GbkCut(remark, 253);

        auto* button = new CImageButton(this);
        int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        button->setGeometry(col * kCell, row * kCell, kCell, kCell);
        button->SetIcon(QIcon(pixmap));
        button->SetTipText(remark.c_str(), true);
        button->SetColor(0, MakeRgb(255, 255, 255), false);
        button->SetColor(2, MakeRgb(255, 255, 255), false);
        button->ShiftColor(0, -255, false);
        // Copied for the handler, since f refers to a list that is gone once Create returns.
        int number = f.number;
        connect(button, &QAbstractButton::clicked, this, [this, number] { OnFaceCommand(number); });
        // The two lists grow together, so index i means the same face in both.
        m_buttons.push_back(button);
        m_numbers.push_back(number);
    }
    int w = 0, h = 0;
    GetSize(w, h);
    resize(w, h);
}

void CFacePickerWnd::GetSize(int& width, int& height) const {
    width = kColumns * kCell;
    // Rounds up to whole rows: 16 faces give (16 + 9) / 10 = 2 rows, 48 pixels high.
    height = kCell * ((GetFaceCount() + kColumns - 1) / kColumns);
}

void CFacePickerWnd::OnFaceCommand(int number) {
    // A number outside the range leaves the picker open and sends nothing.
    if (number < 1 || number > kMaxFaces) return;
    // Hidden first, so the picker is already closed when the owner is told of the face.
    hide();
    if (m_owner) platform::ui::SendMessage(m_owner, WM_SENDFACE, static_cast<std::uint64_t>(number));
}

void CFacePickerWnd::HideUnlessHovered() {
    // Both the frame and the cursor position are in screen coordinates, so they compare directly.
    if (!frameGeometry().contains(QCursor::pos())) hide();
}

void CFacePickerWnd::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) HideUnlessHovered();
}

void CFacePickerWnd::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The focus moving to one of the picker's own buttons keeps it open.
    if (isVisible() && !isAncestorOf(QApplication::focusWidget())) HideUnlessHovered();
}
