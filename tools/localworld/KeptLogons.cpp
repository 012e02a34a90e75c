/*
 * Keeps a digest of each user's logon text in a folder so a later run can still recognise it. Open
 * builds or reads a random 32-byte secret, stored as hex in "secret", and loads lines of "<id>
 * <hex digest>" from "logons" into an id-ordered map, skipping any malformed line. Digest is
 * HMAC-SHA-256 under that secret; Remember rewrites the whole logons file through WriteWhole,
 * Knows recomputes a digest and compares it, and HighestIn searches the ordered ids. IsOpen
 * depends on the secret, so Remember and Knows refuse every call until Open has succeeded.
 */
#include "KeptLogons.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr size_t kSecretBytes = 32;
// A SHA-256 digest is 32 bytes, which is 64 hex digits.
constexpr size_t kDigestHex = 64;  // SHA-256
const char kSecretFile[] = "secret";
const char kLogonsFile[] = "logons";

// Lower-case, high nibble first, two digits per byte: 0xA7 becomes "a7".
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0xF];
    }
    return out;
}

// Only lower-case digits pass, so a digest written in upper case is skipped on reading; an empty
// text passes.
bool IsHex(const std::string& text) {
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The bytes of a hex text of exactly `n` bytes; empty when it is not one.
std::string FromHex(const std::string& text, size_t n) {
    // The length check comes first, so an empty text never decodes to anything for a nonzero `n`.
    if (text.size() != n * 2 || !IsHex(text)) return {};
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        const auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        out[i] = static_cast<char>(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1]));
    }
    return out;
}

// A small file of the folder, whole; empty when missing or larger than `limit`.
std::string ReadSmall(const fs::path& path, uintmax_t limit) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    // A missing file makes file_size fail, which reads the same as an empty file.
    if (error || size > limit) return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes beside and renames over: a world stopped mid-write leaves the old file whole.
bool WriteWhole(const fs::path& path, const std::string& text) {
    const fs::path fresh = path.string() + ".new";
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // A failed write or flush returns false and leaves the existing file untouched, since only
        // the ".new" file was written.
        if (!out.flush()) return false;
    }
    std::error_code error;
    fs::permissions(fresh, fs::perms::owner_read | fs::perms::owner_write, error);
    // Only the rename's outcome decides the result; it overwrites `error`, so a failure to set
    // owner-only permissions alone does not return false.
    fs::rename(fresh, path, error);
    return !error;
}

}  // namespace

bool KeptLogons::Open(const fs::path& folder, std::string& why) {
    m_folder = folder;
    // Cleared first, so a failed Open leaves IsOpen false instead of keeping an earlier folder's
    // secret.
    m_secret.clear();
    m_kept.clear();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        why = "cannot make " + folder.string() + ": " + error.message();
        return false;
    }
    // The limit is 64 hex digits plus one trailing newline.
    std::string secretText = ReadSmall(folder / kSecretFile, kSecretBytes * 2 + 1);
    if (!secretText.empty() && secretText.back() == '\n') secretText.pop_back();
    std::string secret = FromHex(secretText, kSecretBytes);
    // A missing, short or non-hex secret is replaced, and the logons file is emptied, because
    // digests made under the old secret could never match again.
    if (secret.empty()) {
        // A new secret: logons kept under another one could not be checked.
        unsigned char bytes[kSecretBytes];
        if (RAND_bytes(bytes, sizeof bytes) != 1) {
            why = "no random bytes for a secret";
            return false;
        }
        secret.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
        if (!WriteWhole(folder / kSecretFile, Hex(bytes, sizeof bytes) + "\n") ||
            !WriteWhole(folder / kLogonsFile, "")) {
            why = "cannot write to " + folder.string();
            return false;
        }
    }
    // Set only once the secret is on disk; IsOpen is true from here on.
    m_secret = std::move(secret);

    // A logons file above kMaxFileBytes reads as empty, so nothing is kept from it.
    std::istringstream lines(ReadSmall(folder / kLogonsFile, kMaxFileBytes));
    for (std::string line; m_kept.size() < kMaxKept && std::getline(lines, line);) {
        // "<user id> <digest>"; anything else is skipped.
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        int userId = 0;
        const char* end = line.data() + space;
        // The id part must be all digits up to the space: "12a 3f…" and "+12 3f…" are both
        // skipped.
        const auto parsed = std::from_chars(line.data(), end, userId);
        if (parsed.ec != std::errc() || parsed.ptr != end || userId <= 0 || userId > kMaxUserId)
            continue;
        const std::string digest = line.substr(space + 1);
        if (digest.size() != kDigestHex || !IsHex(digest)) continue;
        // A later line for the same id replaces an earlier one.
        m_kept[userId] = digest;
    }
    return true;
}

std::string KeptLogons::Digest(int userId, const std::string& text) const {
    // The newline keeps id and text apart: id 1 with "23" and id 12 with "3" give different
    // messages.
    const std::string message = std::to_string(userId) + '\n' + text;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), m_secret.data(), static_cast<int>(m_secret.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
              &length))
        return {};
    return Hex(digest, length);
}

bool KeptLogons::Remember(int userId, const std::string& text) {
    if (!IsOpen() || userId <= 0 || userId > kMaxUserId) return false;
    const std::string digest = Digest(userId, text);
    if (digest.empty()) return false;
    auto it = m_kept.find(userId);
    // An unchanged logon writes nothing.
    if (it != m_kept.end() && it->second == digest) return true;
    // New ids are refused once kMaxKept are held, while a kept id can still change its logon.
    if (it == m_kept.end() && m_kept.size() >= kMaxKept) return false;
    m_kept[userId] = digest;
    return Save();
}

bool KeptLogons::Knows(int userId, const std::string& text) const {
    if (!IsOpen()) return false;
    auto it = m_kept.find(userId);
    // Recomputed on every call; a failed digest is empty and never equals a stored 64-digit one.
    return it != m_kept.end() && it->second == Digest(userId, text);
}

int KeptLogons::HighestIn(int from, int to) const {
    // lower_bound gives the first id at or above `to`; the one before it is the highest below
    // `to`. With ids {5, 20, 30}, from 10 and to 30 this lands on 30, steps back to 20 and returns
    // 20.
    auto it = m_kept.lower_bound(to);
    if (it == m_kept.begin()) return 0;
    --it;
    return it->first >= from ? it->first : 0;
}

// One line per id in ascending order, the same form Open reads back.
bool KeptLogons::Save() const {
    std::string text;
    for (const auto& [userId, digest] : m_kept)
        text += std::to_string(userId) + ' ' + digest + '\n';
    return WriteWhole(m_folder / kLogonsFile, text);
}

}  // namespace testsupport
