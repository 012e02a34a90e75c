#include "Grants.h"

namespace testsupport::grants {

namespace {

constexpr unsigned Bit(Standing s) {
    return 1u << static_cast<unsigned>(s);
}

constexpr unsigned kGuest = Bit(Standing::Guest);
constexpr unsigned kRegistered = Bit(Standing::Registered);
constexpr unsigned kMember = Bit(Standing::Member);
constexpr unsigned kManager = Bit(Standing::Manager);
constexpr unsigned kDeputy = Bit(Standing::Deputy);
constexpr unsigned kOwner = Bit(Standing::Owner);
constexpr unsigned kMembersUp = kMember | kManager | kDeputy | kOwner;
constexpr unsigned kRegisteredUp = kRegistered | kMembersUp;
constexpr unsigned kOwners = kDeputy | kOwner;
constexpr unsigned kNobody = 0;

struct OneParty {
    short id;
    unsigned who;
};

// The edition ranks a manager of member level below the owners, and gives the top
// user levels (which the world has none of) what nobody here holds.
const OneParty kOneParty[] = {
    {4, kMembersUp},           // private chat
    {5, kRegisteredUp},        // the loudspeaker
    {6, kMembersUp},           // the video of a member on a VIP microphone
    {8, kNobody},              // a secret microphone's video without asking
    {14, kRegisteredUp},       // beans to coins
    {15, kNobody},             // coins to another account
    {16, kOwner},              // run state, room texts, a member onto a public mic
    {17, kManager | kOwners},  // the announcement
    {18, kRegisteredUp},       // a public microphone
    {19, kMembersUp},          // the VIP microphone
    {20, kNobody},             // the secret microphone
    {23, kOwner},              // the room's base information
    {24, kOwner},              // naming managers
    {26, kOwner},              // naming temporary managers
    {28, kNobody},             // changing the room's creator
    {29, kOwners},             // the site's black list
    {34, kRegisteredUp},       // the queue
    {35, kOwners},             // moving turns of the queue
    {36, kGuest},              // chat lines of at most 20 characters
    {38, kNobody},             // forbidding being carried onto a microphone
    {39, kNobody},             // the media addresses
    {40, kOwners},             // a public microphone's type or minutes
};

struct TwoParty {
    short id;
    Standing actor;
    unsigned targets;
};

const TwoParty kTwoParty[] = {
    // Carrying onto or off a microphone.
    {100, Standing::Owner, kRegistered | kMember | kManager | kDeputy},
    {100, Standing::Deputy, kRegistered | kMember | kManager},
    // Putting out of the room.
    {108, Standing::Owner, kGuest | kRegistered | kMember | kManager},
    {108, Standing::Deputy, kGuest | kRegistered | kMember | kManager},
    // 111, the address of a member: only the site's top user levels.
};

constexpr short kFirstTwoParty = 100;
constexpr int kRoles[] = {kOwnerRole, kDeputyRole, kManagerRole, kTempManagerRole};
// Level 3 is a resident's of the seed.
constexpr uint8_t kLevels[] = {kGuestLevel, kRegisteredLevel, 3, kMemberLevel};

constexpr int32_t LevelPart(uint8_t level) {
    return static_cast<int32_t>(level) << 16;
}

}  // namespace

Standing StandingOf(int level, int role) {
    if (role == kOwnerRole) return Standing::Owner;
    if (role == kDeputyRole) return Standing::Deputy;
    if (level == kRegisteredLevel) return Standing::Registered;
    if (level != kMemberLevel) return Standing::Guest;
    return role == kManagerRole || role == kTempManagerRole ? Standing::Manager : Standing::Member;
}

bool Holds(short privilege, Standing who) {
    for (const OneParty& p : kOneParty)
        if (p.id == privilege) return (p.who & Bit(who)) != 0;
    return false;
}

bool HoldsOver(short privilege, Standing actor, Standing target) {
    for (const TwoParty& p : kTwoParty)
        if (p.id == privilege && p.actor == actor) return (p.targets & Bit(target)) != 0;
    return false;
}

bool IsTwoParty(short privilege) {
    return privilege >= kFirstTwoParty;
}

std::vector<answers::Privilege> LogonList(uint8_t level) {
    std::vector<answers::Privilege> list;
    const Standing base = StandingOf(level, kNoRole);
    for (const OneParty& p : kOneParty) {
        const auto id = static_cast<uint8_t>(p.id);
        // A standing of the level alone holds it in every role too.
        if (Holds(p.id, base)) {
            list.push_back({id, 1, LevelPart(level), 0});
            continue;
        }
        for (int role : kRoles)
            if (Holds(p.id, StandingOf(level, role))) list.push_back({id, 1, role, 0});
    }
    for (const TwoParty& p : kTwoParty) {
        const auto id = static_cast<uint8_t>(p.id);
        for (int role : kRoles) {
            if (StandingOf(level, role) != p.actor) continue;
            // A target passes when both his level and his role are listed.
            for (uint8_t t : kLevels)
                if (p.targets & Bit(StandingOf(t, kNoRole)))
                    list.push_back({id, 2, role, LevelPart(t)});
            for (int r : kRoles)
                if (p.targets & Bit(StandingOf(kMemberLevel, r))) list.push_back({id, 2, role, r});
        }
    }
    return list;
}

}  // namespace testsupport::grants
