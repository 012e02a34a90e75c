/*
 * Converts between wide text and a code page's narrow text using the two-pass Windows calls: first
 * measure, then fill a buffer of that size. AnsiFieldText accepts text only when it converts back
 * unchanged, fits maxBytes and holds no NUL. AnsiPrefix instead keeps as many whole characters as
 * fit.
 */
#include "lobby/AnsiText.h"

#include <cwchar>

namespace {

// The count is explicit, so the result carries no terminator; a failed conversion gives an empty
// string.
std::string Narrow(const wchar_t* text, size_t count, UINT codePage) {
    if (count == 0) return std::string();
    int n = WideCharToMultiByte(codePage, 0, text, static_cast<int>(count), nullptr, 0, nullptr,
                                nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, text, static_cast<int>(count), &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace

std::wstring WideFromAnsi(const std::string& text, UINT codePage) {
    if (text.empty()) return std::wstring();
    int n =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

bool AnsiFieldText(const wchar_t* text, UINT codePage, size_t maxBytes, std::string& out) {
    out.clear();
    if (!text) return true;
    size_t len = std::wcslen(text);
    std::string narrow = Narrow(text, len, codePage);
    // A non-empty text that narrows to nothing means the conversion failed; a null text counts as
    // empty and is accepted.
    if ((len > 0 && narrow.empty()) || narrow.size() > maxBytes) return false;
    // A character without a form in the code page comes back as something else.
    if (WideFromAnsi(narrow, codePage) != std::wstring(text, len)) return false;
    if (narrow.find('\0') != std::string::npos) return false;
    out = narrow;
    return true;
}

std::string AnsiPrefix(const wchar_t* text, UINT codePage, size_t maxBytes) {
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p) {
        // Converting one character at a time never splits a multibyte character: with maxBytes 3
        // and two 2-byte characters, only the first is kept.
        std::string one = Narrow(p, 1, codePage);
        if (out.size() + one.size() > maxBytes) break;
        out += one;
    }
    return out;
}
