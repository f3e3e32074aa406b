/*
 * Takes a picture of the desktop, turns it into RGB rows and writes them as a JPEG. SaveScreenshot
 * prepares the folder and the name, then calls CaptureDesktopToJpeg, which passes the picture
 * through GrabScreen, ToDib and ConvertDibToRgb. A picture that cannot be had, converted or
 * written comes back as false and still leads to a chat line.
 */
#include "mahjong/ui/ScreenGrab.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstring>
#include <vector>

#include "engine/JpegFile.h"
#include "mahjong/table/Screenshot.h"
#include "platform/Paths.h"

namespace {

constexpr int kQuality = 75;

// The screen's picture, or the game window's where the screen cannot be read.
QImage GrabScreen(QWidget* gameWindow) {
    QImage image;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        if (QGuiApplication::platformName() != QLatin1String("wayland")) image = screen->grabWindow(0).toImage();
    }
    // This also covers a missing primary screen; with no game window either, the null image goes
    // back to the caller, who must test it.
    if (image.isNull() && gameWindow != nullptr) image = gameWindow->grab().toImage();
    return image;
}

// The image as a bottom-up bitmap of that depth, rows 4-byte aligned.
std::vector<std::uint8_t> ToDib(const QImage& image, int bitsPerPixel) {
    const QImage pixels = image.convertToFormat(bitsPerPixel == 16 ? QImage::Format_RGB555 : QImage::Format_RGB32);
    // Rounds a row up to whole 32-bit units: 101 pixels at 16 bits are 1616 bits, (1616 + 31) / 32
    // = 51 units, so 204 bytes, of which 202 hold pixels.
    const std::size_t stride = (static_cast<std::size_t>(pixels.width()) * bitsPerPixel + 31) / 32 * 4;
    std::vector<std::uint8_t> dib(stride * static_cast<std::size_t>(pixels.height()));
    const std::size_t used = static_cast<std::size_t>(pixels.width()) * static_cast<std::size_t>(bitsPerPixel / 8);
    for (int y = 0; y < pixels.height(); ++y) {
        // Rows are stored last to first: in a picture 600 high, row 0 lands in place 599. Only the
        // pixel bytes are copied, so the padding stays zero.
        std::memcpy(dib.data() + stride * static_cast<std::size_t>(pixels.height() - 1 - y), pixels.constScanLine(y),
                    used);
    }
    return dib;
}

}  // namespace

bool CaptureDesktopToJpeg(const std::string& path, int quality, QWidget* gameWindow) {
    QScreen* screen = QGuiApplication::primaryScreen();
    int depth = screen != nullptr ? screen->depth() : 32;
    if (depth == 24) depth = 32;
    if (depth != 32 && depth != 16) return false;
    const QImage image = GrabScreen(gameWindow);
    if (image.isNull()) return false;
    const std::vector<std::uint8_t> rgb = ConvertDibToRgb(ToDib(image, depth), image.width(), image.height(), depth);
    if (rgb.empty()) return false;
    return JpegFile::WriteRgbJpeg(path, rgb, image.width(), image.height(), quality) == 1;
}

void SaveScreenshot(const std::string& tempDir, const std::string& gameCode, int userId, platform::Clock& clock,
                    QWidget* gameWindow, const std::function<void(const std::string&)>& addChatLine) {
    (void)platform::EnsureDir(platform::GbkToPath(tempDir));
    const std::string path = tempDir + MakeScreenshotName(gameCode, userId, clock.Now()) + ".jpg";
    const bool written = CaptureDesktopToJpeg(path, kQuality, gameWindow);
    // The callback is optional: without it the file is still written, but nobody hears the
    // outcome.
    if (addChatLine) addChatLine(ScreenshotChatLine(written, platform::PathToGbk(platform::GbkToPath(path))));
}
