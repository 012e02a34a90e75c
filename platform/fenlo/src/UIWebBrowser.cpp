/*
 * Shows HTML pages in a control: local files, web addresses fetched on worker threads, or a page
 * built one written block at a time with an optional cap on how many are kept. Every path fills
 * the one PageDocument held in Impl. When the host window has a widget, a PageView sits over the
 * control and handles painting and input; otherwise the control paints the document itself and
 * tracks its own scroll offset, selection and hit tests. Each navigation bumps a generation
 * counter, and fetched pages and pictures come back as queued calls that are dropped when the
 * generation has moved on or Impl's alive token has expired. Every finished load resets layout
 * width, scroll and line bookkeeping, then reports to the handler.
 */
#include "fenlo/UIWebBrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "BandedScrollBar.h"
#include "WebPageDocument.h"
#include "fenlo/UIManager.h"
#include "win32/wininet.h"
#include "fenlo/UIRender.h"
#include "PageBackgrounds.h"
#include "internal.h"
#include "win32gui/menu.h"
#include "win32gui/qt_bridge.h"
#include "win32gui/user.h"

namespace DuiLib {

using namespace detail;

namespace {

// Width of the column on the right where the control draws its own scroll thumb; ViewWidth takes
// it off the layout width so text never runs under the thumb.
const int kBarWidth = 8;
// Pictures of a web page: how many are fetched and how large each may be.
const int kMaxImages = 32;
// 2u << 20 is 2,097,152 bytes per picture.
const size_t kMaxImageBytes = 2u << 20;

// Returns an empty string when the file can't be read. A file whose first byte is 0xEF is read as
// UTF-8 after its first three bytes. Otherwise UTF-8 is kept only if decoding produced no
// replacement character, else the ANSI code page is used.
QString ReadText(const QString& nativePath) {
    std::string bytes;
    if (!winplat::ReadWholeFile(nativePath.toStdWString(), bytes)) return QString();
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF)
        return QString::fromUtf8(bytes.data() + 3, static_cast<qsizetype>(bytes.size() - 3));
    QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
    return QString::fromStdWString(winplat::AnsiToWide(bytes));
}

// Only these two schemes, in any case, go through FetchPage; "file:", "app:" and bare paths are
// handled as local or left to LocalPath.
bool IsWebAddress(const QString& a) {
    return a.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           a.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// ok is false until the body was read to its end (or up to the limit) and a status came back;
// status stays 0 when none could be read.
struct HttpPage {
    bool ok = false;
    int status = 0;
    std::string contentType;
    std::string body;
    std::wstring finalUrl;  // after redirects
};

// A scheme ("http:", "app:", "enterchatroom:") at the start of an address.
bool HasScheme(const QString& a) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(a).hasMatch();
}

// One GET through the layer's WinINet; bodies larger than `limit` are cut.
HttpPage FetchPage(const std::wstring& url, size_t limit = 8u << 20) {
    // Any failure to open the session or the address returns a page with ok false and status 0.
    HttpPage page;
    HINTERNET session = InternetOpenW(L"Mivora", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) return page;
    HINTERNET req = InternetOpenUrlW(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
    if (req) {
        DWORD status = 0, len = sizeof(status);
        if (HttpQueryInfoW(req, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &len,
                           nullptr))
            page.status = static_cast<int>(status);
        // Both sizes are given in bytes. finalUrl stays empty when the query fails, and callers
        // then fall back to the address they asked for.
        wchar_t where[2048] = {0};
        DWORD wlen = sizeof(where);
        if (InternetQueryOptionW(req, INTERNET_OPTION_URL, where, &wlen)) page.finalUrl = where;
        wchar_t type[256] = {0};
        DWORD tlen = sizeof(type);
        if (HttpQueryInfoW(req, HTTP_QUERY_CONTENT_TYPE, type, &tlen, nullptr))
            page.contentType = QString::fromWCharArray(type).toStdString();
        // Reads 16 KiB at a time until a zero-byte read (end) or a failed read. The limit is
        // checked after appending, so a body can pass it by up to one chunk and still be marked
        // ok; FetchImages checks the size again for that reason.
        char buf[16384];
        DWORD got = 0;
        bool complete = true;
        for (;;) {
            if (!InternetReadFile(req, buf, sizeof(buf), &got)) {
                complete = false;
                break;
            }
            if (got == 0) break;
            page.body.append(buf, got);
            if (page.body.size() > limit) break;
        }
        page.ok = complete && page.status > 0;
        InternetCloseHandle(req);
    }
    InternetCloseHandle(session);
    return page;
}

// The page's text by its declared charset (answer header or meta), else UTF-8 when
// it is valid, else the ANSI code page.
QString DecodePage(const HttpPage& page) {
    // The header's type comes first, so its charset wins over one in a meta tag. Only the first
    // "charset=" in the lowercased text counts, and at most 12 characters after it are taken;
    // "text/html; charset=GBK" gives "gbk".
    std::string head =
        page.contentType + page.body.substr(0, std::min<size_t>(page.body.size(), 2048));
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t cs = head.find("charset=");
    std::string charset = cs == std::string::npos ? "" : head.substr(cs + 8, 12);
    // The second prefix covers a quoted value such as charset="utf-8".
    if (charset.rfind("utf-8", 0) == 0 || charset.rfind("\"utf-8", 0) == 0)
        return QString::fromUtf8(page.body.data(), static_cast<qsizetype>(page.body.size()));
    // Any charset containing "gb" (gbk, gb2312, gb18030) is read with code page 936.
    if (charset.find("gb") != std::string::npos)
        return QString::fromStdWString(winplat::AnsiToWide(page.body, 936));
    QString utf8 = QString::fromUtf8(page.body.data(), static_cast<qsizetype>(page.body.size()));
    if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
    return QString::fromStdWString(winplat::AnsiToWide(page.body));
}

}  // namespace

// Declared before PageView so the view can reach Impl's static handlers, since Impl is defined
// after it.
void PageLinkClicked(CWebBrowserUI* owner, const QString& href);
void PageContextMenu(CWebBrowserUI* owner, const QString& text, POINT screen);

// The page on screen: selection, copying, scrolling, the pointing hand over links and
// keyboard use are Qt's own; link clicks and the context menu go back to the control.
class PageView : public QTextBrowser {
public:
    // The view shares the control's document, so content written through the control shows up in
    // it. Because openLinks is off, a click only emits anchorClicked and the view never follows
    // the link itself.
    PageView(CWebBrowserUI* owner, QTextDocument* doc, QWidget* parent)
        : QTextBrowser(parent), owner_(owner) {
        setDocument(doc);
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setFrameShape(QFrame::NoFrame);
        setUndoRedoEnabled(false);
        // The scroll bar is parented to the view, so it is deleted along with the view.
        setVerticalScrollBar(new detail::BandedScrollBar(Qt::Vertical, this));
        connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            // The address as the page wrote it, not as a parsed URL.
            QString href = releasedHref_.isEmpty() ? url.toString() : releasedHref_;
            Later([href](CWebBrowserUI* o) { PageLinkClicked(o, href); });
        });
        // A page that grows while its end is shown keeps its end in view.
        connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
            // stick_ starts true, so a fresh page that grows shows its end until the user scrolls
            // up.
            if (stick_) verticalScrollBar()->setValue(max);
        });
        // Being within 2 pixels of the maximum counts as the end, so a user scroll up clears
        // stick_ and a scroll back down sets it again.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int v) { stick_ = v >= verticalScrollBar()->maximum() - 2; });
    }
    void StickToEnd() {
        stick_ = true;
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    bool SticksToEnd() const { return stick_; }

protected:
    // Records the raw href under the pointer for the anchorClicked handler above, then clears it
    // so a later keyboard activation doesn't reuse it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        releasedHref_ = anchorAt(e->position().toPoint());
        QTextBrowser::mouseReleaseEvent(e);
        releasedHref_.clear();
    }
    // The menu text is the link under the pointer, else the selected text, else empty. The base
    // handler is not called, so QTextBrowser's own menu never appears.
    void contextMenuEvent(QContextMenuEvent* e) override {
        QString text = anchorAt(e->pos());
        if (text.isEmpty()) text = textCursor().selectedText();
        POINT at{e->globalPos().x(), e->globalPos().y()};
        Later([text, at](CWebBrowserUI* o) { PageContextMenu(o, text, at); });
    }
    // Select-all is handled here on the whole document and never reaches QTextBrowser's key
    // handling; every other key does.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::SelectAll)) {
            selectAll();
            return;
        }
        QTextBrowser::keyPressEvent(e);
    }

private:
    // The owner's handler may close the window, and this view with it: it runs once
    // the view's own event is over.
    template <typename F>
    void Later(F f) {
        // The guard turns null if the view is deleted before the queued call runs, and the owner's
        // handler is then skipped.
        QPointer<PageView> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, f] {
                if (self) f(self->owner_);
            },
            Qt::QueuedConnection);
    }
    // Not owned: the control owns Impl, which deletes this view.
    CWebBrowserUI* owner_;
    QString releasedHref_;
    bool stick_ = true;
};

struct CWebBrowserUI::Impl {
    // The one document that both the view and the control's own painting show.
    PageDocument doc;
    // Where a written block is read before it joins the page.
    QTextDocument scratch;
    // Turns null when Qt deletes the widget, for example together with its host widget.
    QPointer<PageView> view;
    // Scroll offset in pixels, used only when there is no view; DoPaint clamps it to the range
    // from 0 to MaxScroll.
    int scrollY = 0;
    // SetBkground and TakeStyles always force the top byte to 0xFF before storing here.
    DWORD bk = 0xFFFFFFFF;
    // The sheet last built by TakeStyles, kept so Clear can set it on the document again.
    QString styleSheet;
    // anchor and cursor are document character positions of the control's own selection: -1 means
    // none, and equal values mean an empty one.
    int anchor = -1;
    int cursor = -1;
    // True between a button down and the next button up when the control handles the mouse itself.
    bool selecting = false;
    // -1 forces the next Relayout to call setTextWidth; every content change resets it so the new
    // content is laid out.
    int lastWidth = -1;
    // Fetches in flight hold a weak reference: a page that comes after the control
    // went (or after a newer navigation) is dropped.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    // Raised by every RunNavigation that isn't cancelled; fetches capture it and drop their result
    // when it no longer matches.
    int generation = 0;
    // The address of the web page shown (after redirects); empty for other pages.
    QUrl webBase;
    // The blocks each written line took, oldest first: the lines are the last blocks
    // of the page. At most maxLines are kept (0: all).
    std::deque<int> lines;
    // The sum of the entries in lines, which is how many blocks at the end of the document belong
    // to written lines.
    int lineBlocks = 0;
    int maxLines = 0;

    // Called whenever the document is replaced or cleared. Without it, DropOldLines would work out
    // block numbers from counts that no longer match the document.
    void ForgetLines() {
        lines.clear();
        lineBlocks = 0;
    }
    // Past maxLines, drops the oldest lines down to nine tenths of it. A view that
    // follows the end goes on doing so; one scrolled back keeps its scroll value within
    // the shorter page.
    void DropOldLines();

    // The view is a child of the host window's widget rather than of the control, so Impl deletes
    // it itself; a null pointer makes the delete do nothing.
    ~Impl() { delete view.data(); }

    // A link without a scheme in a web page means an address of that page's site.
    QString Resolve(const QString& href) const {
        // Example: with a base ending ".../x/page.html", the href "img/p.png" becomes
        // ".../x/img/p.png". Local pages clear webBase, so their links come back unchanged.
        if (webBase.isEmpty() || HasScheme(href)) return href;
        return webBase.resolved(QUrl(href)).toString();
    }
    static void LinkClicked(CWebBrowserUI* self, const QString& href) {
        // An empty href is ignored. Otherwise the address goes through RunNavigation, so
        // BeforeNavigate2 can still cancel it.
        if (!href.isEmpty()) self->RunNavigation(D(self->m_impl->Resolve(href)));
    }
    // The pictures a web page names, fetched on a worker (a bounded number, each of
    // bounded size) and put into the page as they arrive.
    void FetchImages(CWebBrowserUI* self);
    static void ContextMenu(CWebBrowserUI* self, const QString& text, POINT screen) {
        self->ShowContextMenuAt(D(text), screen);
    }
    // The view follows the control: made once its window is on screen, placed over it,
    // shown while it is.
    static void Sync(CWebBrowserUI* self) {
        Impl& m = *self->m_impl;
        // With no manager, host is null and no view is created; the control then paints the
        // document itself.
        QWidget* host =
            self->m_pManager ? winplat::WidgetOf(self->m_pManager->GetPaintWindow()) : nullptr;
        // A view made for another host window is deleted and made again under the current one.
        if (m.view && m.view->parentWidget() != host) delete m.view.data();
        if (!m.view && host) {
            // Created lazily on the first Sync that has a host, then given the current background.
            m.view = new PageView(self, &m.doc, host);
            m.ApplyBackground();
        }
        if (!m.view) return;
        RECT rc = self->m_rcItem;
        int b = self->m_nBorderSize;
        // The item rectangle inset by the border on every side; rect (0,0,200,100) with border 1
        // gives x 1, y 1, width 198, height 98.
        QRect r(rc.left + b, rc.top + b, rc.right - rc.left - 2 * b, rc.bottom - rc.top - 2 * b);
        m.view->setGeometry(r);
        m.view->setEnabled(self->IsEnabled());
        // A rectangle with zero width or height keeps the view hidden even while the control is
        // visible.
        m.view->setVisible(self->IsVisible() && r.width() > 0 && r.height() > 0);
    }
    void ApplyBackground() {
        if (!view) return;
        QPalette pal = view->palette();
        // The Base role fills the view's background, so bk also colours the page on screen; text
        // is fixed to black.
        pal.setColor(QPalette::Base, QC(bk));
        pal.setColor(QPalette::Text, Qt::black);
        view->setPalette(pal);
    }

    // Never below 1, so setTextWidth always gets a positive width; a 200-pixel-wide item lays text
    // out at 192.
    int ViewWidth(const RECT& rc) const { return std::max<int>(1, rc.right - rc.left - kBarWidth); }
    int ViewHeight(const RECT& rc) const { return std::max<int>(0, rc.bottom - rc.top); }
    // setTextWidth lays out the whole document again, so it is only called when the width really
    // changed or lastWidth was reset to -1.
    void Relayout(const RECT& rc) {
        int w = ViewWidth(rc);
        if (w != lastWidth) {
            doc.setTextWidth(w);
            lastWidth = w;
        }
    }
    // Document height minus view height, never negative: 500 minus 120 gives 380, and a document
    // shorter than the view gives 0.
    int MaxScroll(const RECT& rc) {
        Relayout(rc);
        return std::max(0, static_cast<int>(doc.size().height()) - ViewHeight(rc));
    }
    // Turns a window point into document coordinates by taking off the item's origin and adding
    // the scroll offset. FuzzyHit returns the nearest position even when the point is past the
    // text.
    int HitPos(const RECT& rc, POINT pt) {
        Relayout(rc);
        QPointF p(pt.x - rc.left, pt.y - rc.top + scrollY);
        return doc.documentLayout()->hitTest(p, Qt::FuzzyHit);
    }
    // Head of a page: linked and inline style sheets become the default style sheet.
    void TakeStyles(const QString& head) {
        QString css;
        static const QRegularExpression link(
            QStringLiteral("<link[^>]*href\\s*=\\s*\"?([^\" >]+)\"?[^>]*>"),
            QRegularExpression::CaseInsensitiveOption);
        auto it = link.globalMatch(head);
        while (it.hasNext()) {
            QString path = LocalPath(it.next().captured(1));
            if (!path.isEmpty()) css += ReadText(path) + QLatin1Char('\n');
        }
        static const QRegularExpression style(QStringLiteral("<style[^>]*>(.*?)</style>"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
        auto st = style.globalMatch(head);
        while (st.hasNext()) css += st.next().captured(1) + QLatin1Char('\n');
        styleSheet = css;
        doc.setDefaultStyleSheet(css);
        // Only a # followed by six hex digits is taken: "#336699" gives 0xFF336699. Without such a
        // value, bk keeps its earlier colour.
        static const QRegularExpression bg(
            QStringLiteral("<body[^>]*bgcolor\\s*=\\s*\"?#([0-9a-fA-F]{6})"),
            QRegularExpression::CaseInsensitiveOption);
        auto m = bg.match(head);
        if (m.hasMatch()) {
            bk = 0xFF000000u | m.captured(1).toUInt(nullptr, 16);
            ApplyBackground();
        }
    }
};

// Example with maxLines 100: nothing happens up to 100 lines; at 101, keep is 90, so the oldest 11
// lines and the blocks they took are removed.
void CWebBrowserUI::Impl::DropOldLines() {
    if (maxLines <= 0 || lines.size() <= static_cast<size_t>(maxLines)) return;
    // Qt lays out every block after the first one removed again: a tenth goes at once,
    // so a flood pays that once every so many lines, not on each.
    const size_t keep = static_cast<size_t>(maxLines - maxLines / 10);
    int drop = 0;
    while (lines.size() > keep) {
        drop += lines.front();
        lines.pop_front();
    }
    // Computed before lineBlocks shrinks, so first is the number of the oldest written block and
    // first + drop is the first block that stays.
    const int first = doc.blockCount() - lineBlocks;
    lineBlocks -= drop;
    const QTextBlock from = doc.findBlockByNumber(first);
    const QTextBlock to = doc.findBlockByNumber(first + drop);
    if (first < 0 || !from.isValid() || !to.isValid()) return;
    QTextCursor c(&doc);
    c.setPosition(from.position());
    c.setPosition(to.position(), QTextCursor::KeepAnchor);
    // The line that becomes the first keeps its own look.
    const QTextBlockFormat blockFormat = to.blockFormat();
    const QTextCharFormat charFormat = to.charFormat();
    // One edit: the layout hears of the removal and the first line's look once, not
    // three times over the kept lines.
    c.beginEditBlock();
    c.removeSelectedText();
    c.setBlockFormat(blockFormat);
    c.setBlockCharFormat(charFormat);
    c.endEditBlock();
}

void CWebBrowserUI::Impl::FetchImages(CWebBrowserUI* self) {
    QStringList names;
    // Collects each distinct image name in document order from fragments with an image format.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            QString name = f.toImageFormat().name();
            if (!name.isEmpty() && !names.contains(name)) names << name;
        }
    }
    int generationNow = generation;
    std::weak_ptr<int> weak = alive;
    // Only the first kMaxImages names are tried. Names that don't resolve to http or https are
    // skipped but still count toward that number.
    for (const QString& name : names.mid(0, kMaxImages)) {
        QString address = Resolve(name);
        if (!IsWebAddress(address)) continue;
        std::wstring url = address.toStdWString();
        // Runs on the application thread. It drops the picture once the control's alive token has
        // expired or a newer navigation started, and also on a failed or error answer or data that
        // isn't an image.
        auto arrive = [self, weak, generationNow, name, address](const HttpPage& page) {
            if (weak.expired() || self->m_impl->generation != generationNow) return;
            if (!page.ok || page.status >= 400) return;
            QImage img = QImage::fromData(reinterpret_cast<const uchar*>(page.body.data()),
                                          static_cast<int>(page.body.size()));
            if (img.isNull()) return;
            Impl& m = *self->m_impl;
            // Registered under both the name as written and the resolved address, so the document
            // finds it by either.
            m.doc.addResource(QTextDocument::ImageResource, QUrl(name), img);
            m.doc.addResource(QTextDocument::ImageResource, QUrl(address), img);
            // Marks the whole document dirty so the layout picks up the picture's real size;
            // lastWidth -1 makes the next Relayout set the width again.
            m.doc.markContentsDirty(0, m.doc.characterCount());
            m.lastWidth = -1;
            if (m.view) m.view->viewport()->update();
            self->Invalidate();
        };
        // Without a QCoreApplication there is no event loop to deliver the result, so no fetch is
        // started.
        if (!QCoreApplication::instance()) continue;
        // Each picture gets its own detached thread that only fetches; all document changes happen
        // in arrive, on the application thread.
        std::thread([url, arrive] {
            HttpPage page = FetchPage(url, kMaxImageBytes);
            // The reader can stop up to one chunk past the cap and still report ok; such bodies
            // are treated as failed, so cut-off pictures are never shown.
            if (page.body.size() > kMaxImageBytes) page.ok = false;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [arrive, page] { arrive(page); },
                Qt::QueuedConnection);
        }).detach();
    }
}

void PageLinkClicked(CWebBrowserUI* owner, const QString& href) {
    CWebBrowserUI::Impl::LinkClicked(owner, href);
}
void PageContextMenu(CWebBrowserUI* owner, const QString& text, POINT screen) {
    CWebBrowserUI::Impl::ContextMenu(owner, text, screen);
}

// Undo is off, so appended blocks don't pile up in an undo stack; the 4-pixel margin is part of
// every layout, including MaxScroll.
CWebBrowserUI::CWebBrowserUI() : m_impl(new Impl) {
    m_impl->doc.setDocumentMargin(4);
    m_impl->doc.setUndoRedoEnabled(false);
}
CWebBrowserUI::~CWebBrowserUI() = default;

LPCTSTR CWebBrowserUI::GetClass() const {
    return L"WebBrowserUI";
}
LPVOID CWebBrowserUI::GetInterface(LPCTSTR n) {
    if (n && wcscmp(n, L"WebBrowser") == 0) return static_cast<CWebBrowserUI*>(this);
    return CControlUI::GetInterface(n);
}
// Asks for set-cursor events, which DoEvent still takes itself even while a view is shown.
UINT CWebBrowserUI::GetControlFlags() const {
    return UIFLAG_SETCURSOR;
}

void CWebBrowserUI::SetWebBrowserEventHandler(CWebBrowserEventHandler* h) {
    m_pHandler = h;
}
CWebBrowserEventHandler* CWebBrowserUI::GetWebBrowserEventHandler() const {
    return m_pHandler;
}

// Steps run in this order: the handler may cancel (false, nothing changes); the generation goes
// up, so pending page and picture fetches are dropped; web addresses load asynchronously and
// return true before the page arrives; local pages load here at once.
bool CWebBrowserUI::RunNavigation(LPCTSTR url) {
    CDuiString address(url);
    bool cancel = false;
    if (m_pHandler) m_pHandler->BeforeNavigate2(this, address, 0, L"", L"", L"", cancel);
    if (cancel) return false;
    QString a = Q(address);
    ++m_impl->generation;
    if (IsWebAddress(a)) {
        StartFetch(address);
        return true;
    }
    // Cleared so links in a local page are not resolved against an earlier web page.
    m_impl->webBase.clear();
    if (a.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        m_impl->doc.clear();
    } else {
        QString path = LocalPath(a);
        QString html = path.isEmpty() ? QString() : ReadText(path);
        // The error code is -1 when no local path could be made and 404 when the file can't be
        // read and doesn't exist; an existing empty file loads as an empty page.
        if (path.isEmpty() || (html.isEmpty() && !QFile::exists(path))) {
            bool cancelError = false;
            if (m_pHandler)
                m_pHandler->NavigateError(this, address, L"", path.isEmpty() ? -1 : 404,
                                          cancelError);
            return false;
        }
        // When "<body" is found past position 0, the styles are taken from the text up to 200
        // characters beyond it, so a bgcolor on that tag is in reach; "<body" at 350 gives the
        // first 550 characters. Otherwise the first 4000 are used.
        int head = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
        m_impl->TakeStyles(head > 0 ? html.left(head + 200) : html.left(4000));
        // Relative picture and link paths in the file resolve against the file's folder.
        m_impl->doc.setBaseUrl(QUrl::fromLocalFile(path));
        m_impl->doc.setHtml(html);
    }
    m_impl->lastWidth = -1;
    m_impl->scrollY = 0;
    m_impl->ForgetLines();
    m_sUrl = address;
    // Counts every completed load, including about:blank and InitDocument.
    ++m_nDocComplete;
    if (m_pHandler) {
        m_pHandler->NavigateComplete2(this, address);
        m_pHandler->DocumentComplete(this, address);
    }
    Invalidate();
    return true;
}

// The generation and a weak reference to alive are captured now and checked when the answer comes;
// a changed generation or an expired reference drops it.
void CWebBrowserUI::StartFetch(const CDuiString& address) {
    int generation = m_impl->generation;
    std::weak_ptr<int> alive = m_impl->alive;
    std::wstring url = address.GetData();
    CWebBrowserUI* self = this;
    auto finish = [self, alive, generation, url](const HttpPage& page) {
        if (alive.expired() || self->m_impl->generation != generation) return;
        // webBase is the address after redirects when WinINet reported one, so relative links and
        // pictures resolve against the page actually served.
        self->m_impl->webBase =
            QUrl(QString::fromStdWString(page.finalUrl.empty() ? url : page.finalUrl));
        self->FinishFetch(url, page.ok, page.status, DecodePage(page).toStdWString());
    };
    // Without a QCoreApplication the fetch runs on the caller's thread and the page is shown
    // before StartFetch returns.
    if (!QCoreApplication::instance()) {
        finish(FetchPage(url));
        return;
    }
    // The page is fetched on a worker; the answer is shown on this thread.
    std::thread([url, finish] {
        HttpPage page = FetchPage(url);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [finish, page] { finish(page); }, Qt::QueuedConnection);
    }).detach();
}

void CWebBrowserUI::FinishFetch(const std::wstring& url, bool ok, int status,
                                const std::wstring& text) {
    // On error the shown document, m_sUrl and the completion count stay as they were. The code is
    // -1 when the read failed, else the HTTP status (for example 404).
    if (!ok || status >= 400) {
        bool cancel = false;
        if (m_pHandler) m_pHandler->NavigateError(this, url.c_str(), L"", ok ? status : -1, cancel);
        return;
    }
    QString html = QString::fromStdWString(text);
    int head = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    m_impl->TakeStyles(head > 0 ? html.left(head + 200) : html.left(4000));
    m_impl->doc.setBaseUrl(m_impl->webBase.isEmpty() ? QUrl(QString::fromStdWString(url))
                                                     : m_impl->webBase);
    m_impl->doc.setHtml(html);
    // Called after setHtml so it finds the new page's pictures; the generation it captures is the
    // one StartFetch checked.
    m_impl->FetchImages(this);
    m_impl->lastWidth = -1;
    m_impl->scrollY = 0;
    m_impl->ForgetLines();
    m_sUrl = url.c_str();
    ++m_nDocComplete;
    if (m_pHandler) {
        m_pHandler->NavigateComplete2(this, m_sUrl);
        m_pHandler->DocumentComplete(this, m_sUrl);
    }
    Invalidate();
}

void CWebBrowserUI::Navigate2(LPCTSTR url) {
    if (url) RunNavigation(url);
}
// Refresh goes through RunNavigation again, so BeforeNavigate2 is asked again and web pages are
// fetched anew.
void CWebBrowserUI::Refresh() {
    if (!m_sUrl.IsEmpty()) RunNavigation(m_sUrl);
}
CDuiString CWebBrowserUI::GetLocationUrl() const {
    return m_sUrl;
}

// Prepares an empty page for WriteBlock: the handler's head supplies the style sheet and
// background, and the address becomes about:blank.
void CWebBrowserUI::InitDocument() {
    CDuiString head;
    if (m_pHandler) m_pHandler->GetChatPageHead(head, this);
    m_impl->doc.clear();
    m_impl->TakeStyles(Q(head));
    m_impl->lastWidth = -1;
    m_impl->scrollY = 0;
    m_impl->ForgetLines();
    m_sUrl = L"about:blank";
    ++m_nDocComplete;
    if (m_pHandler) {
        m_pHandler->NavigateComplete2(this, m_sUrl);
        m_pHandler->DocumentComplete(this, m_sUrl);
    }
    Invalidate();
}

void CWebBrowserUI::WriteBlock(LPCTSTR html, int) {
    if (!html) return;
    // On screen the view keeps the end in view itself while it is shown.
    bool atBottom = !m_impl->view && m_impl->scrollY >= m_impl->MaxScroll(m_rcItem) - 2;
    QTextDocument& doc = m_impl->doc;
    QTextCursor c(&doc);
    // Opened before the cursor moves: outside an edit the move also works out the
    // cursor's place on screen, which nothing here uses.
    c.beginEditBlock();
    c.movePosition(QTextCursor::End);
    // Each block starts a paragraph of its own: inserting into the last block would
    // lay the whole growing block out again on every line.
    bool empty = doc.blockCount() == 1 && doc.firstBlock().length() <= 1;
    const int blocksBefore = empty ? 0 : doc.blockCount();
    QTextDocument& scratch = m_impl->scratch;
    // The scratch document is given the page's style sheet and font only when they differ from
    // what it has.
    if (scratch.defaultStyleSheet() != doc.defaultStyleSheet())
        scratch.setDefaultStyleSheet(doc.defaultStyleSheet());
    if (scratch.defaultFont() != doc.defaultFont()) scratch.setDefaultFont(doc.defaultFont());
    const QString text = LiftBlockBackgrounds(Q(html), LocalPath);
    if (!empty) c.insertBlock();
    // When AppendFlat reports failure, the text is inserted as HTML at the cursor instead.
    if (!AppendFlat(c, text, scratch)) c.insertHtml(text);
    c.endEditBlock();
    // The blocks this write added, including the one insertBlock opened: 10 before and 12 after
    // gives 2.
    const int added = doc.blockCount() - blocksBefore;
    m_impl->lines.push_back(added);
    m_impl->lineBlocks += added;
    // Trimming comes after the new line is counted, so it counts toward maxLines.
    m_impl->DropOldLines();
    if (atBottom) ScrollToBottom();
    Invalidate();
}

void CWebBrowserUI::SetMaxLines(int lines) {
    // Negative values become 0, which means no cap; lowering the cap trims at once.
    m_impl->maxLines = std::max(0, lines);
    m_impl->DropOldLines();
    Invalidate();
}
int CWebBrowserUI::GetMaxLines() const {
    return m_impl->maxLines;
}
int CWebBrowserUI::GetLineCount() const {
    // Counts written lines since the last reset, not blocks.
    return static_cast<int>(m_impl->lines.size());
}

// The written-line bookkeeping and the selection start over; m_sUrl, the generation and the
// completion count stay as they were.
void CWebBrowserUI::Clear() {
    m_impl->doc.clear();
    m_impl->doc.setDefaultStyleSheet(m_impl->styleSheet);
    m_impl->lastWidth = -1;
    m_impl->scrollY = 0;
    m_impl->ForgetLines();
    m_impl->anchor = m_impl->cursor = -1;
    Invalidate();
}

int CWebBrowserUI::GetDocCompleteCount() const {
    return m_nDocComplete;
}
void CWebBrowserUI::SetContextMenuMode(int mode) {
    m_nContextMenuMode = mode;
}
int CWebBrowserUI::GetContextMenuMode() const {
    return m_nContextMenuMode;
}

void CWebBrowserUI::OnCopy() {
    if (m_impl->view) {
        m_impl->view->copy();
        return;
    }
    // Without a view, copying needs a non-empty selection, and the clipboard is used only when a
    // QGuiApplication exists.
    if (m_impl->anchor < 0 || m_impl->cursor < 0 || m_impl->anchor == m_impl->cursor) return;
    QTextCursor c(&m_impl->doc);
    c.setPosition(m_impl->anchor);
    c.setPosition(m_impl->cursor, QTextCursor::KeepAnchor);
    if (QGuiApplication::instance())
        QGuiApplication::clipboard()->setText(
            c.selectedText().replace(QChar(0x2029), QLatin1Char('\n')));
}
void CWebBrowserUI::OnSelectAll() {
    if (m_impl->view) {
        m_impl->view->selectAll();
        return;
    }
    m_impl->anchor = 0;
    QTextCursor c(&m_impl->doc);
    c.movePosition(QTextCursor::End);
    m_impl->cursor = c.position();
    Invalidate();
}
void CWebBrowserUI::SetBkground(DWORD color) {
    // The top byte is always forced to 0xFF: 0x336699 becomes 0xFF336699.
    m_impl->bk = color | 0xFF000000u;
    m_impl->ApplyBackground();
    Invalidate();
}
void CWebBrowserUI::SetHomePage(LPCTSTR url) {
    m_sHomePage = url;
}
void CWebBrowserUI::SetAutoNavigation(bool b) {
    m_bAutoNavi = b;
}

CDuiString CWebBrowserUI::GetDocumentHtml() const {
    // Qt's own HTML for the current document, not the source as it was loaded.
    return D(m_impl->doc.toHtml());
}
CDuiString CWebBrowserUI::GetDocumentText() const {
    return D(m_impl->doc.toPlainText());
}
int CWebBrowserUI::GetBlockCount() const {
    return m_impl->doc.blockCount();
}

// pt is in the paint window's coordinates; a point outside the item gives an empty string.
CDuiString CWebBrowserUI::GetLinkAt(POINT pt) const {
    if (!UIPtInRect(m_rcItem, pt)) return CDuiString();
    if (PageView* v = m_impl->view) {
        // The host widget's coordinates are mapped into the viewport, so the view's own scroll
        // position is taken into account.
        QPoint at = v->viewport()->mapFrom(v->parentWidget(), QPoint(pt.x, pt.y));
        return D(v->anchorAt(at));
    }
    m_impl->Relayout(m_rcItem);
    // The same mapping HitPos uses, with the control's own scroll offset.
    QPointF p(pt.x - m_rcItem.left, pt.y - m_rcItem.top + m_impl->scrollY);
    return D(m_impl->doc.documentLayout()->anchorAt(p));
}

void CWebBrowserUI::ScrollToBottom() {
    if (m_impl->view) {
        // With a view, following the end is left to its stick flag, so growth after this call
        // stays in view as well.
        m_impl->view->StickToEnd();
        return;
    }
    m_impl->scrollY = m_impl->MaxScroll(m_rcItem);
    Invalidate();
}

void CWebBrowserUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    // Clamped after the new size is known, so a taller item doesn't keep an offset past the new
    // end; Sync then moves the view along.
    m_impl->scrollY = std::min(m_impl->scrollY, m_impl->MaxScroll(m_rcItem));
    Impl::Sync(this);
}

void CWebBrowserUI::SetVisible(bool bVisible) {
    CControlUI::SetVisible(bVisible);
    Impl::Sync(this);
}
void CWebBrowserUI::SetInternVisible(bool bVisible) {
    CControlUI::SetInternVisible(bVisible);
    Impl::Sync(this);
}
void CWebBrowserUI::SetEnabled(bool bEnable) {
    CControlUI::SetEnabled(bEnable);
    Impl::Sync(this);
}

void CWebBrowserUI::DoInit() {
    // Loads the home page only when auto navigation is on and a home page was set.
    if (m_bAutoNavi && !m_sHomePage.IsEmpty()) Navigate2(m_sHomePage);
}

void CWebBrowserUI::ShowContextMenuAt(const CDuiString& text, POINT screen) {
    // Mode 1 with a handler leaves the menu to the handler. Otherwise a two-item menu is shown,
    // and TPM_RETURNCMD makes TrackPopupMenu return the chosen id: 1 copies, 2 selects all, 0
    // means it was dismissed.
    if (m_nContextMenuMode == 1 && m_pHandler) {
        m_pHandler->ShowContextMenu(text, this);
        return;
    }
    if (!m_pManager) return;
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, 1, L"复制");
    ::AppendMenuW(menu, MF_STRING, 2, L"全选");
    int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0,
                                  m_pManager->GetPaintWindow(), nullptr);
    ::DestroyMenu(menu);
    if (chosen == 1)
        OnCopy();
    else if (chosen == 2)
        OnSelectAll();
}

void CWebBrowserUI::DoEvent(TEventUI& event) {
    // On screen the view takes the mouse and the keys itself.
    if (m_impl->view && event.Type != UIEVENT_SETCURSOR) {
        CControlUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
        case UIEVENT_SCROLLWHEEL: {
            // One wheel notch moves 54 pixels, up when LOWORD(wParam) is SB_LINEUP.
            int step = 3 * 18;
            m_impl->scrollY += LOWORD(event.wParam) == SB_LINEUP ? -step : step;
            m_impl->scrollY = std::clamp(m_impl->scrollY, 0, m_impl->MaxScroll(m_rcItem));
            Invalidate();
            return;
        }
        case UIEVENT_BUTTONDOWN:
            // A press starts an empty selection at the character under the pointer.
            m_impl->anchor = m_impl->cursor = m_impl->HitPos(m_rcItem, event.ptMouse);
            m_impl->selecting = true;
            Invalidate();
            return;
        case UIEVENT_MOUSEMOVE:
            if (m_impl->selecting) {
                m_impl->cursor = m_impl->HitPos(m_rcItem, event.ptMouse);
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONUP: {
            // A release at the same character as the press counts as a click; a drag only selects
            // text and never follows a link.
            bool wasClick =
                m_impl->selecting && m_impl->anchor == m_impl->HitPos(m_rcItem, event.ptMouse);
            m_impl->selecting = false;
            if (!wasClick) return;
            CDuiString link = GetLinkAt(event.ptMouse);
            // A link click is a navigation: the handler sees the address as written.
            if (!link.IsEmpty()) RunNavigation(D(m_impl->Resolve(Q(link))));
            return;
        }
        case UIEVENT_RBUTTONDOWN:
        case UIEVENT_CONTEXTMENU: {
            // Only the right button press opens a menu; the separate context-menu event is
            // ignored, so one right click shows one menu.
            if (event.Type == UIEVENT_CONTEXTMENU) return;
            CDuiString text = GetLinkAt(event.ptMouse);
            // With no link under the pointer, the menu text is the current non-empty selection.
            if (text.IsEmpty() && m_impl->anchor >= 0 && m_impl->anchor != m_impl->cursor) {
                QTextCursor c(&m_impl->doc);
                c.setPosition(m_impl->anchor);
                c.setPosition(m_impl->cursor, QTextCursor::KeepAnchor);
                text = D(c.selectedText());
            }
            POINT pt = event.ptMouse;
            // TrackPopupMenu needs screen coordinates, so the point is converted from the paint
            // window's client area.
            if (m_pManager) ::ClientToScreen(m_pManager->GetPaintWindow(), &pt);
            ShowContextMenuAt(text, pt);
            return;
        }
        case UIEVENT_KEYDOWN:
            // A handler that returns S_OK consumes the key before the copy and select-all
            // shortcuts are checked.
            if (m_pHandler && m_pHandler->TranslateAccelerator(this, WM_KEYDOWN, event.wParam,
                                                               event.lParam) == S_OK)
                return;
            // The high bit of GetKeyState means Ctrl is held down right now.
            if (event.chKey == 'C' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
                OnCopy();
                return;
            }
            if (event.chKey == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
                OnSelectAll();
                return;
            }
            break;
        default:
            break;
    }
    CControlUI::DoEvent(event);
}

void CWebBrowserUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    // A null name is treated as empty and goes on to the base class.
    const std::wstring_view name(n ? n : L"");
    if (name == L"homepage")
        SetHomePage(v);
    else if (name == L"autonavi")
        SetAutoNavigation(ParseBool(v));
    else if (name == L"bkground")
        SetBkground(ParseColor(v));
    else
        CControlUI::SetAttribute(n, v);
}

void CWebBrowserUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    if (!UIIntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
    // Sync runs on every paint that touches the item, so the view follows changes the setters
    // didn't report; with a view only the border is painted here.
    Impl::Sync(this);
    if (m_impl->view) {
        PaintBorder(hDC);
        return;
    }
    QPainter* p = winplat::PainterOf(hDC);
    if (!p) return;
    Impl& m = *m_impl;
    m.Relayout(m_rcItem);
    p->save();
    p->setClipRect(QR(m_rcPaint), Qt::IntersectClip);
    p->fillRect(QR(m_rcItem), QC(m.bk));
    int maxScroll = m.MaxScroll(m_rcItem);
    m.scrollY = std::clamp(m.scrollY, 0, maxScroll);
    // Shifting by the scroll offset places document y = scrollY at the item's top, and the clip
    // limits drawing to the visible band in document coordinates.
    p->translate(m_rcItem.left, m_rcItem.top - m.scrollY);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, m.scrollY, m.ViewWidth(m_rcItem), m.ViewHeight(m_rcItem));
    ctx.palette.setColor(QPalette::Text, Qt::black);
    if (m.anchor >= 0 && m.cursor >= 0 && m.anchor != m.cursor) {
        QAbstractTextDocumentLayout::Selection sel;
        QTextCursor c(&m.doc);
        c.setPosition(m.anchor);
        c.setPosition(m.cursor, QTextCursor::KeepAnchor);
        sel.cursor = c;
        sel.format.setBackground(QColor(0x33, 0x99, 0xFF));
        sel.format.setForeground(Qt::white);
        ctx.selections.append(sel);
    }
    m.doc.documentLayout()->draw(p, ctx);
    p->restore();
    // Example: h 100 and maxScroll 300 give total 400 and a thumb of max(16, 10000 / 400) = 25
    // pixels; scrollY 150 puts its top 75 * 150 / 300 = 37 pixels below the item's top.
    if (maxScroll > 0) {
        int h = m.ViewHeight(m_rcItem);
        int total = h + maxScroll;
        int thumb = std::max(16, h * h / total);
        int top = m_rcItem.top + (h - thumb) * m.scrollY / maxScroll;
        RECT t{m_rcItem.right - kBarWidth + 1, top, m_rcItem.right - 1, top + thumb};
        CRenderEngine::FillRoundRect(hDC, t, 6, 6, 0xFFC8CDD3);
    }
    PaintBorder(hDC);
}

}  // namespace DuiLib
