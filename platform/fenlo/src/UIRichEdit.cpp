/*
 * Keeps the edit's text in a QTextDocument held by Impl and shows it one of two ways. When the
 * paint manager's window has a Qt widget, Sync creates an EditView (a QTextEdit) on that document,
 * places it inside the control's border and lets Qt handle typing, input methods, the clipboard
 * and drawing, so DoPaint adds only the frame. Without a view, DoEvent edits Impl::cursor from
 * window key, char and mouse events, and DoPaint draws the document through the HDC's painter,
 * scrolled to keep the caret in sight. Enter posts UM_RICHEDIT_SEND to the notify window, and
 * contentsChanged becomes "textchanged" unless Impl::programmatic is set. Emoticons are image
 * characters that carry their code, which GetEditContent writes back as "[$code$]".
 */
#include "fenlo/UIRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <algorithm>
#include <string_view>

#include "fenlo/UIManager.h"
#include "fenlo/UIRender.h"
#include "internal.h"
#include "win32gui/qt_bridge.h"
#include "win32gui/user.h"

namespace DuiLib {

using namespace detail;

namespace {
// The image property that holds an emoticon's code; InsertEmoticon sets it and GetEditContent
// reads it.
const int kCodeProperty = QTextFormat::UserProperty + 1;
}

// Free functions let EditView, declared before Impl, reach Impl's static helpers.
bool EditSend(CRichEditUI* owner);
void EditFocused(CRichEditUI* owner);
void EditTrim(CRichEditUI* owner);

// The input on screen: typing, input methods with their composition, selection by
// mouse and keys, the clipboard and undo are Qt's own; Enter goes to the owner.
class EditView : public QTextEdit {
public:
    EditView(CRichEditUI* owner, QTextDocument* doc, QWidget* parent)
        : QTextEdit(parent), owner_(owner) {
        // The view shares the control's document, so text and undo history live on when the view
        // is destroyed and made again.
        setDocument(doc);
        setFrameShape(QFrame::NoFrame);
        // Pasted rich text goes in as plain text.
        setAcceptRichText(false);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Enter that an open input-method composition takes commits it; it sends nothing.
        if (enter && composing_) return;
        // Only an input that hands its text to a window sends on Enter; a plain
        // multi-line box (a notice, a programme) takes a line break.
        if (enter && !(e->modifiers() & Qt::ControlModifier) && EditSend(owner_)) return;
        if (enter) {
            // Ctrl+Enter, or Enter with no window to send to, inserts a paragraph unless the view
            // is read-only.
            if (!isReadOnly()) textCursor().insertBlock();
            return;
        }
        // Tab that this input does not take goes on to the window, which moves the focus.
        if (IsTabKey(e) && !owner_->IsWantTab()) {
            // An ignored key event propagates on to the parent widget.
            e->ignore();
            return;
        }
        QTextEdit::keyPressEvent(e);
        // Qt inserts first; then anything over the limit is cut back.
        EditTrim(owner_);
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        // A non-empty preedit string means a composition is open; keyPressEvent reads this flag
        // for Enter.
        composing_ = !e->preeditString().isEmpty();
        QTextEdit::inputMethodEvent(e);
        // Only committed text can push past the limit; the preedit alone isn't trimmed.
        if (!e->commitString().isEmpty()) EditTrim(owner_);
    }
    void insertFromMimeData(const QMimeData* source) override {
        QTextEdit::insertFromMimeData(source);
        EditTrim(owner_);
    }
    void focusInEvent(QFocusEvent* e) override {
        QTextEdit::focusInEvent(e);
        // Focus gained by clicking the view moves the paint manager's focus to this control too.
        EditFocused(owner_);
    }

    bool focusNextPrevChild(bool next) override {
        // The window's paint manager orders the focus, not Qt's chain of widgets.
        if (!owner_->IsWantTab()) return false;
        return QTextEdit::focusNextPrevChild(next);
    }

private:
    // Ctrl+Tab and Alt+Tab don't count as Tab here, so they reach QTextEdit.
    static bool IsTabKey(const QKeyEvent* e) {
        return (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) &&
               !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }
    bool composing_ = false;
    CRichEditUI* owner_;
};

struct CRichEditUI::Impl {
    QTextDocument doc;
    // The caret while there is no view; Sync saves the view's caret here before destroying it and
    // restores it to a new view.
    QTextCursor cursor{&doc};
    // Only the off-screen path uses this, for its painting and hit testing.
    int scrollY = 0;
    QPointer<EditView> view;
    // Set while the program changes the text: only a person's edits are "textchanged".
    bool programmatic = false;

    // QPointer becomes null once its widget is destroyed elsewhere, and deleting null does
    // nothing.
    ~Impl() { delete view.data(); }

    // The caret, on screen or not.
    QTextCursor Caret() const { return view ? view->textCursor() : cursor; }
    // Keeps the stored caret and the view's caret the same, so either path sees the latest
    // position.
    void SetCaret(const QTextCursor& c) {
        cursor = c;
        if (view) view->setTextCursor(c);
    }

    static void Sync(CRichEditUI* self) {
        Impl& m = *self->m_impl;
        // The view belongs to the widget behind the manager's paint window; with no manager, host
        // is null.
        QWidget* host =
            self->m_pManager ? winplat::WidgetOf(self->m_pManager->GetPaintWindow()) : nullptr;
        // A view under another parent (new window, or no window) is destroyed after its caret is
        // saved; a new one is made below under the current host.
        if (m.view && m.view->parentWidget() != host) {
            m.cursor = m.view->textCursor();
            delete m.view.data();
        }
        if (!m.view && host) {
            m.view = new EditView(self, &m.doc, host);
            m.view->setTextCursor(m.cursor);
            m.ApplyLook(self);
            if (self->m_bFocused) m.view->setFocus();
        }
        if (!m.view) return;
        // The control's frame stays visible around the view.
        int b = std::max(1, self->m_nBorderSize);
        RECT rc = self->m_rcItem;
        // The view sits inside the border, at least 1 pixel in: item (10,10)-(210,60) with no
        // border gives QRect(11,11,198,48).
        QRect r(rc.left + b, rc.top + b, rc.right - rc.left - 2 * b, rc.bottom - rc.top - 2 * b);
        m.view->setGeometry(r);
        m.view->setEnabled(self->IsEnabled());
        // A view with no width or height is hidden.
        m.view->setVisible(self->IsVisible() && r.width() > 0 && r.height() > 0);
    }
    void ApplyLook(CRichEditUI* self) {
        if (!view) return;
        view->setReadOnly(self->m_bReadOnly);
        QPalette pal = view->palette();
        // A zero back colour falls back to white; the text colour is forced opaque by setting its
        // alpha byte.
        pal.setColor(QPalette::Base, QC(self->m_dwBackColor ? self->m_dwBackColor : 0xFFFFFFFF));
        pal.setColor(QPalette::Text, QC(self->m_dwTextColor | 0xFF000000u));
        view->setPalette(pal);
        QFont f = FontOf(self->m_pManager, self->m_iFont);
        view->setFont(f);
        // The document's own default font is set as well, so the document lays out in the view's
        // font too.
        doc.setDefaultFont(f);
    }
    // False when no window takes the text.
    static bool Send(CRichEditUI* self) {
        if (!self->m_hNotyWnd) return false;
        ::PostMessageW(self->m_hNotyWnd, UM_RICHEDIT_SEND, 0, reinterpret_cast<LPARAM>(self));
        return true;
    }
    static void Focused(CRichEditUI* self) {
        // Skips SetFocus when the control is already focused.
        if (self->m_pManager && self->m_pManager->GetFocus() != self)
            self->m_pManager->SetFocus(self);
    }
    // No more than the limit: what a person typed or pasted beyond it goes again.
    static void Trim(CRichEditUI* self) {
        Impl& m = *self->m_impl;
        // characterCount counts one paragraph end past the text, hence the -1. With limit 10 and
        // 13 characters, excess is 3; with the caret at 8 the characters from 5 to 8 are removed,
        // i.e. the most recent text before the caret. A limit of 0 means no limit.
        int excess = m.doc.characterCount() - 1 - self->m_iLimitText;
        if (self->m_iLimitText <= 0 || excess <= 0) return;
        QTextCursor c = m.Caret();
        int end = c.position();
        c.setPosition(std::max(0, end - excess));
        c.setPosition(end, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        m.SetCaret(c);
    }
    // A change the program makes itself.
    template <typename F>
    void Programmatic(F f) {
        // The earlier flag is restored, not cleared, so nested programmatic changes keep the outer
        // one marked.
        bool was = programmatic;
        programmatic = true;
        f();
        programmatic = was;
    }
};

bool EditSend(CRichEditUI* owner) {
    return CRichEditUI::Impl::Send(owner);
}
void EditFocused(CRichEditUI* owner) {
    CRichEditUI::Impl::Focused(owner);
}
void EditTrim(CRichEditUI* owner) {
    CRichEditUI::Impl::Trim(owner);
}

CRichEditUI::CRichEditUI() : m_impl(new Impl) {
    m_impl->doc.setDocumentMargin(3);
    m_dwBackColor = 0xFFFFFFFF;
    // Each document change notifies the manager unless it comes inside Programmatic; without a
    // manager nothing is sent.
    QObject::connect(&m_impl->doc, &QTextDocument::contentsChanged, [this] {
        if (!m_impl->programmatic && m_pManager)
            m_pManager->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
    });
}
CRichEditUI::~CRichEditUI() = default;

LPCTSTR CRichEditUI::GetClass() const {
    return L"RichEditUI";
}
LPVOID CRichEditUI::GetInterface(LPCTSTR n) {
    if (n && wcscmp(n, L"RichEdit") == 0) return static_cast<CRichEditUI*>(this);
    return CContainerUI::GetInterface(n);
}
UINT CRichEditUI::GetControlFlags() const {
    // Tab could never leave a rich edit that takes it, so such a one is no stop.
    if (!IsEnabled()) return 0;
    return m_bWantTab ? UIFLAG_SETCURSOR : (UIFLAG_SETCURSOR | UIFLAG_TABSTOP);
}
void CRichEditUI::SetWantTab(bool b) {
    m_bWantTab = b;
}
bool CRichEditUI::IsWantTab() const {
    return m_bWantTab;
}

CDuiString CRichEditUI::GetText() const {
    return D(m_impl->doc.toPlainText());
}
void CRichEditUI::SetText(LPCTSTR text) {
    // Replaced by the program, so no "textchanged" is sent; the caret is then put at the end.
    m_impl->Programmatic([&] { m_impl->doc.setPlainText(Q(text)); });
    QTextCursor c(&m_impl->doc);
    c.movePosition(QTextCursor::End);
    m_impl->SetCaret(c);
    Invalidate();
}

void CRichEditUI::AppendText(LPCTSTR text, bool bCanUndo) {
    // A null text is ignored.
    if (!text) return;
    QTextCursor c = m_impl->Caret();
    // Appended text always goes at the end, whatever the caret, and the caret follows it there.
    c.movePosition(QTextCursor::End);
    m_impl->Programmatic([&] {
        // With bCanUndo false, undo is off during the insert, so it isn't recorded as an undo
        // step.
        if (!bCanUndo) m_impl->doc.setUndoRedoEnabled(false);
        c.insertText(Q(text));
        if (!bCanUndo) m_impl->doc.setUndoRedoEnabled(true);
    });
    m_impl->SetCaret(c);
    Invalidate();
}

void CRichEditUI::InsertEmoticon(LPCTSTR code, LPCTSTR imageFile) {
    if (!code) return;
    QTextImageFormat f;
    // A null image file leaves the image name empty; the code is still stored.
    f.setName(imageFile ? QString::fromStdString(winplat::MapPath(imageFile)) : QString());
    f.setProperty(kCodeProperty, Q(code));
    QTextCursor c = m_impl->Caret();
    // The emoticon goes in at the caret as a programmatic change and sends no "textchanged".
    m_impl->Programmatic([&] { c.insertImage(f); });
    m_impl->SetCaret(c);
    Invalidate();
}

CDuiString CRichEditUI::GetEditContent() const {
    QString out;
    // Blocks are joined with '\n', not the paragraph separator Qt uses inside the document.
    for (QTextBlock b = m_impl->doc.begin(); b.isValid(); b = b.next()) {
        if (b != m_impl->doc.begin()) out += QLatin1Char('\n');
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment fr = it.fragment();
            if (!fr.isValid()) continue;
            QTextCharFormat cf = fr.charFormat();
            // Coded images become "[$code$]"; two equal emoticons side by side give
            // "[$smile$][$smile$]". Images without a code fall through with their fragment text.
            if (cf.isImageFormat() && cf.hasProperty(kCodeProperty)) {
                QString code = cf.property(kCodeProperty).toString();
                // One fragment may hold several equal pictures in a row.
                for (int i = 0; i < fr.length(); ++i)
                    out += QStringLiteral("[$") + code + QStringLiteral("$]");
            } else {
                out += fr.text();
            }
        }
    }
    return D(out);
}

void CRichEditUI::setNotyWnd(HWND h) {
    m_hNotyWnd = h;
}
HWND CRichEditUI::getNotyWnd() const {
    return m_hNotyWnd;
}
void CRichEditUI::SetReadOnly(bool b) {
    m_bReadOnly = b;
    m_impl->ApplyLook(this);
}
bool CRichEditUI::IsReadOnly() const {
    return m_bReadOnly;
}
void CRichEditUI::SetLimitText(int n) {
    // A negative limit becomes 0, which Trim and the char handler treat as no limit.
    m_iLimitText = std::max(0, n);
}
int CRichEditUI::GetLimitText() const {
    return m_iLimitText;
}
void CRichEditUI::SetTextColor(DWORD c) {
    m_dwTextColor = c;
    m_impl->ApplyLook(this);
    Invalidate();
}
DWORD CRichEditUI::GetTextColor() const {
    return m_dwTextColor;
}
void CRichEditUI::SetFont(int i) {
    m_iFont = i;
    // The document's font is set even with no view; ApplyLook sets it again when there is one.
    m_impl->doc.setDefaultFont(FontOf(m_pManager, i));
    m_impl->ApplyLook(this);
    Invalidate();
}
void CRichEditUI::SetSelAll() {
    QTextCursor c = m_impl->Caret();
    c.select(QTextCursor::Document);
    m_impl->SetCaret(c);
    Invalidate();
}
void CRichEditUI::Undo() {
    QTextCursor c = m_impl->Caret();
    // Undo through a cursor so the caret lands where the undone change was.
    m_impl->doc.undo(&c);
    m_impl->SetCaret(c);
    Invalidate();
}

void CRichEditUI::SetPos(RECT rc) {
    CContainerUI::SetPos(rc);
    // Each change of position, visibility or enabled state runs Sync after the base, so the view
    // follows the control's new state.
    Impl::Sync(this);
}
void CRichEditUI::SetVisible(bool bVisible) {
    CContainerUI::SetVisible(bVisible);
    Impl::Sync(this);
}
void CRichEditUI::SetInternVisible(bool bVisible) {
    CContainerUI::SetInternVisible(bVisible);
    Impl::Sync(this);
}
void CRichEditUI::SetEnabled(bool bEnable) {
    CContainerUI::SetEnabled(bEnable);
    Impl::Sync(this);
}

void CRichEditUI::DoEvent(TEventUI& event) {
    // While a view exists, only focus changes and SETCURSOR are handled here; every other event
    // goes to the base control.
    if (EditView* v = m_impl->view) {
        // On screen the view takes the mouse and the keys itself; focus given to the
        // control by the program moves the keyboard to it, and away again.
        if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) {
            m_bFocused = event.Type == UIEVENT_SETFOCUS;
            if (m_bFocused && !v->hasFocus())
                v->setFocus(Qt::OtherFocusReason);
            else if (!m_bFocused && v->hasFocus() && v->parentWidget())
                v->parentWidget()->setFocus(Qt::OtherFocusReason);
            Invalidate();
            return;
        }
        if (event.Type != UIEVENT_SETCURSOR) {
            CContainerUI::DoEvent(event);
            return;
        }
    }
    // The off-screen path edits the stored caret directly.
    QTextCursor& c = m_impl->cursor;
    switch (event.Type) {
        case UIEVENT_SETFOCUS:
        case UIEVENT_KILLFOCUS:
            m_bFocused = event.Type == UIEVENT_SETFOCUS;
            // The keyboard follows the window's focus: into the view when the focus came by
            // Tab or from the program, back to the window when it moves on.
            if (QWidget* view = m_impl->view.data()) {
                if (m_bFocused && !view->hasFocus() && view->isVisible())
                    view->setFocus(Qt::OtherFocusReason);
                else if (!m_bFocused && view->hasFocus() && view->parentWidget())
                    view->parentWidget()->setFocus(Qt::OtherFocusReason);
            }
            // A Win32 caret 1 pixel wide and 16 high is made in the paint window while focused;
            // DoPaint places it.
            if (m_bFocused && m_pManager)
                ::CreateCaret(m_pManager->GetPaintWindow(), nullptr, 1, 16);
            else
                ::DestroyCaret();
            Invalidate();
            return;
        case UIEVENT_BUTTONDOWN: {
            // The layout width must match the one DoPaint uses for the hit test to find the same
            // character; scrollY turns window coordinates into document ones.
            m_impl->doc.setTextWidth(std::max<int>(1, GetWidth()));
            QPointF p(event.ptMouse.x - m_rcItem.left,
                      event.ptMouse.y - m_rcItem.top + m_impl->scrollY);
            int pos = m_impl->doc.documentLayout()->hitTest(p, Qt::FuzzyHit);
            // FuzzyHit gives the nearest position; a miss (-1) leaves the caret where it was.
            if (pos >= 0) c.setPosition(pos);
            Invalidate();
            return;
        }
        case UIEVENT_BUTTONUP:
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_KEYDOWN: {
            int key = static_cast<int>(event.wParam);
            // The high bit of GetKeyState is set while the key is down.
            bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
            if (key == VK_RETURN && !ctrl && m_hNotyWnd) {
                ::PostMessageW(m_hNotyWnd, UM_RICHEDIT_SEND, 0, reinterpret_cast<LPARAM>(this));
                return;
            }
            if (ctrl && key == 'V' && !m_bReadOnly) {
                // A paste puts the clipboard's plain text at the caret, and only when a Qt
                // application exists.
                if (QGuiApplication::instance()) c.insertText(QGuiApplication::clipboard()->text());
            } else if (ctrl && key == 'C') {
                if (QGuiApplication::instance() && c.hasSelection())
                    QGuiApplication::clipboard()->setText(
                        c.selectedText().replace(QChar(0x2029), QLatin1Char('\n')));
            } else if (ctrl && key == 'A') {
                c.select(QTextCursor::Document);
            } else if (key == VK_RETURN && !m_bReadOnly)
                c.insertBlock();
            else if (key == VK_LEFT)
                c.movePosition(QTextCursor::Left);
            else if (key == VK_RIGHT)
                c.movePosition(QTextCursor::Right);
            else if (key == VK_HOME)
                c.movePosition(QTextCursor::StartOfLine);
            else if (key == VK_END)
                c.movePosition(QTextCursor::EndOfLine);
            else if (key == VK_DELETE && !m_bReadOnly)
                c.deleteChar();
            Invalidate();
            return;
        }
        case UIEVENT_CHAR: {
            if (m_bReadOnly) return;
            wchar_t ch = event.chKey;
            if (ch == L'\b') {
                c.deletePreviousChar();
            } else if (ch == L'\r' || ch == L'\n') {
                return;  // Enter is handled as a key
            } else if (ch >= 0x20 && ch != 0x7F) {
                // At the limit, typed characters are dropped instead of trimmed afterwards.
                if (m_iLimitText > 0 && m_impl->doc.characterCount() - 1 >= m_iLimitText) return;
                c.insertText(QString::fromWCharArray(&ch, 1));
            }
            Invalidate();
            return;
        }
        default:
            break;
    }
    CContainerUI::DoEvent(event);
}

void CRichEditUI::SetAttribute(LPCTSTR n, LPCTSTR v) {
    const std::wstring_view name(n ? n : L"");
    if (name == L"readonly")
        SetReadOnly(ParseBool(v));
    else if (name == L"wanttab")
        SetWantTab(ParseBool(v));
    else if (name == L"maxchar")
        SetLimitText(ParseInt(v));
    else if (name == L"textcolor")
        SetTextColor(ParseColor(v));
    else if (name == L"font")
        SetFont(ParseInt(v));
    else if (name == L"text")
        SetText(v);
    else if (name == L"multiline" || name == L"wantreturn" || name == L"rich" ||
             name == L"autovscroll" || name == L"wantctrlreturn" || name == L"textpadding") {
    } else
        CContainerUI::SetAttribute(n, v);
}

void CRichEditUI::DoPaint(HDC hDC, const RECT& rcPaint) {
    if (!UIIntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
    // Running Sync on each paint keeps the view on the item's current rectangle and makes it once
    // a window exists.
    Impl::Sync(this);
    CControlUI::DoPaint(hDC, rcPaint);
    if (m_impl->view) {
        // With a view, Qt draws the text; only a 1-pixel frame is added here when there is no
        // border, in one colour when focused and another otherwise.
        if (m_nBorderSize == 0)
            CRenderEngine::DrawRect(hDC, m_rcItem, 1, m_bFocused ? 0xFF4A90D9 : 0xFFC8CDD3);
        return;
    }
    QPainter* p = winplat::PainterOf(hDC);
    if (!p) return;
    QTextDocument& doc = m_impl->doc;
    doc.setTextWidth(std::max<int>(1, GetWidth()));
    int h = GetHeight();
    // Keep the caret in view.
    QRectF caret = doc.documentLayout()->blockBoundingRect(m_impl->cursor.block());
    // Scrolls so the caret's whole block is visible: height 100, block bottom 250 and scrollY 0
    // give scrollY 150; a block above the top scrolls up to its top.
    if (caret.bottom() - m_impl->scrollY > h)
        m_impl->scrollY = static_cast<int>(caret.bottom()) - h;
    if (caret.top() < m_impl->scrollY) m_impl->scrollY = static_cast<int>(caret.top());
    p->save();
    p->setClipRect(QR(m_rcPaint), Qt::IntersectClip);
    // After this shift, document y = scrollY appears at the item's top.
    p->translate(m_rcItem.left, m_rcItem.top - m_impl->scrollY);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette.setColor(QPalette::Text, QC(m_dwTextColor | 0xFF000000u));
    ctx.clip = QRectF(0, m_impl->scrollY, GetWidth(), h);
    if (m_bFocused) {
        // Setting the cursor position makes the layout draw a caret; unfocused, none is drawn. The
        // Win32 caret is moved to the same point.
        ctx.cursorPosition = m_impl->cursor.position();
        QRectF line = doc.documentLayout()->blockBoundingRect(m_impl->cursor.block());
        QTextLayout* layout = m_impl->cursor.block().layout();
        int inBlock = m_impl->cursor.positionInBlock();
        QPointF at = line.topLeft();
        if (layout && layout->lineCount() > 0) {
            QTextLine l = layout->lineForTextPosition(inBlock);
            // Adds the line's x at the caret and its y within the block.
            if (l.isValid()) at += QPointF(l.cursorToX(inBlock), l.y());
        }
        ::SetCaretPos(m_rcItem.left + static_cast<int>(at.x()),
                      m_rcItem.top + static_cast<int>(at.y()) - m_impl->scrollY);
    }
    if (m_impl->cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection sel;
        sel.cursor = m_impl->cursor;
        // The selection is drawn in fixed colours, not the palette.
        sel.format.setBackground(QColor(0x33, 0x99, 0xFF));
        sel.format.setForeground(Qt::white);
        ctx.selections.append(sel);
    }
    doc.documentLayout()->draw(p, ctx);
    p->restore();
    if (m_nBorderSize == 0)
        CRenderEngine::DrawRect(hDC, m_rcItem, 1, m_bFocused ? 0xFF4A90D9 : 0xFFC8CDD3);
}

}  // namespace DuiLib
