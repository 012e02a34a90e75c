// Icons loaded from .ico files, the program's icon resource, and window icons.
#include <QImageReader>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "icon_store.h"
#include "win32/files.h"

namespace winplat {

namespace {

// Guards g_icons and g_next, so handles can be added, looked up and destroyed from any thread.
std::mutex g_lock;
// A handle is valid only while it has an entry here: IconImage gives a null image for any other,
// and DestroyIcon erases it.
std::map<HICON, QImage> g_icons;
// Handles are counter values cast to HICON, not pointers: the first AddIcon gives 0x1000, the next
// 0x1001, so none is null.
uintptr_t g_next = 0x1000;

// LoadIconW answers only this integer resource id, from the icon file beside the executable.
constexpr WORD kProgramIconId = 108;

// The image of the file nearest to cx by cy (the first when no size is asked).
QImage ReadIcon(const std::string& path, int cx, int cy) {
    QImageReader reader(QString::fromStdString(path));
    const int count = std::max(1, reader.imageCount());
    QImage best;
    int bestScore = -1;
    // Images are scored by the summed size difference and only a strictly lower score replaces the
    // best: asked for 32 by 32, a 16 by 16 (score 32) before a 48 by 48 (score 32) wins.
    for (int i = 0; i < count; ++i) {
        // A failed jump or read ends the search and keeps the best image so far.
        if (i > 0 && !reader.jumpToImage(i)) break;
        QImage img = reader.read();
        if (img.isNull()) break;
        if (cx <= 0 || cy <= 0) return img;
        const int score = std::abs(img.width() - cx) + std::abs(img.height() - cy);
        if (bestScore < 0 || score < bestScore) {
            best = img;
            bestScore = score;
        }
    }
    if (best.isNull()) return best;
    // The chosen image is stretched to exactly cx by cy, ignoring its aspect ratio.
    if (best.width() != cx || best.height() != cy)
        best = best.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return best;
}

// The icon file beside the executable, which stands for the program's icon resource.
std::wstring ProgramIconPath() {
    wchar_t module[MAX_PATH] = {0};
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    // A zero or truncated module path gives an empty path, and LoadIconW then returns null.
    if (n == 0 || n >= MAX_PATH) return std::wstring();
    std::wstring path(module, n);
    const size_t cut = path.find_last_of(L"\\/");
    // The folder keeps its trailing separator; a path with no separator leaves only the file name.
    return (cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1)) + L"MVchat.ico";
}

}  // namespace

HICON AddIcon(const QImage& image) {
    std::lock_guard<std::mutex> g(g_lock);
    HICON h = reinterpret_cast<HICON>(g_next++);
    g_icons[h] = image;
    return h;
}

QImage IconImage(HICON icon) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_icons.find(icon);
    return it == g_icons.end() ? QImage() : it->second;
}

QIcon IconOf(HICON icon) {
    QImage img = IconImage(icon);
    return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
}

QIcon ProgramIcon() {
    // Read again only when the program's folder changes (tests move it).
    static std::wstring readFrom;
    static QIcon icon;
    const std::wstring path = ProgramIconPath();
    if (path == readFrom) return icon;
    readFrom = path;
    icon = QIcon();
    QImageReader reader(QString::fromStdString(MapPath(path.c_str())));
    // Each readable image of the file is added as one size of the icon.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage img = reader.read();
        if (img.isNull()) break;
        icon.addPixmap(QPixmap::fromImage(img));
    }
    return icon;
}

void ApplyWindowIcon(HWND hwnd, QWidget* widget) {
    HICON icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
    // The big icon is asked for first, then the small one.
    if (!icon) icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
    // A window without an icon of its own shows the program's, as a task bar shows the
    // executable's.
    const QIcon own = IconOf(icon);
    if (widget) widget->setWindowIcon(own.isNull() ? ProgramIcon() : own);
}

bool GetIconSize(HICON icon, int* width, int* height) {
    QImage img = IconImage(icon);
    if (img.isNull()) return false;
    if (width) *width = img.width();
    if (height) *height = img.height();
    return true;
}

}  // namespace winplat

HANDLE LoadImageW(HINSTANCE, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    // Only icons read from a named file load; resource ids and other image types fail.
    if (type != IMAGE_ICON || !(flags & LR_LOADFROMFILE) || !name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // LR_DEFAULTSIZE fills only a zero width or height; a zero left without it makes ReadIcon take
    // the file's first image at its own size.
    if (flags & LR_DEFAULTSIZE) {
        if (cx == 0) cx = GetSystemMetrics(SM_CXICON);
        if (cy == 0) cy = GetSystemMetrics(SM_CYICON);
    }
    QImage img = winplat::ReadIcon(winplat::MapPath(name), cx, cy);
    if (img.isNull()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return winplat::AddIcon(img);
}

HICON LoadIconW(HINSTANCE, LPCWSTR name) {
    if (!IS_INTRESOURCE(name) ||
        LOWORD(reinterpret_cast<ULONG_PTR>(name)) != winplat::kProgramIconId)
        return nullptr;
    const std::wstring path = winplat::ProgramIconPath();
    if (path.empty()) return nullptr;
    // Sizes 0 by 0 without LR_DEFAULTSIZE, so the file's first image is used unscaled.
    return static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

BOOL DestroyIcon(HICON icon) {
    std::lock_guard<std::mutex> g(winplat::g_lock);
    // FALSE for a handle not in the map, including one destroyed before.
    return winplat::g_icons.erase(icon) ? TRUE : FALSE;
}
