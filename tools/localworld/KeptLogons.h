// The logons the world handed out, kept in a folder beside it, so that a world started
// again takes a join that carries one of them, as a real room server does after its own
// restart. A logon is kept as a digest of the user id and the logon text under a secret
// made once for the folder: the folder names no password.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace testsupport {

class KeptLogons {
public:
    // Reads what `folder` keeps, making the folder and its secret when missing. False
    // (with `why`) when it cannot: then nothing is kept and nothing is known.
    bool Open(const std::filesystem::path& folder, std::string& why);
    bool IsOpen() const { return !m_secret.empty(); }

    // `text` is now the logon of `userId` (the one before is forgotten). False when
    // the folder could not be written.
    bool Remember(int userId, const std::string& text);
    bool Knows(int userId, const std::string& text) const;
    // The highest user id kept at or above `from` and below `to`; 0 when none.
    int HighestIn(int from, int to) const;

    // Bounds on what is read back: the folder is the world's own, but a file cut by a
    // crash or edited by hand must not make it hold or trust anything odd.
    static constexpr size_t kMaxKept = 100000;
    // User ids the world hands out stay far below this; the next ids are counted on
    // from the highest kept.
    static constexpr int kMaxUserId = 999999999;
    static constexpr uintmax_t kMaxFileBytes = 8u << 20;

private:
    std::string Digest(int userId, const std::string& text) const;
    bool Save() const;

    std::filesystem::path m_folder;
    std::string m_secret;               // raw bytes
    std::map<int, std::string> m_kept;  // user id -> digest (hex)
};

}  // namespace testsupport
