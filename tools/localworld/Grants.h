// Who may do what in a room of the world. The world follows the program's running
// edition: a user's standing comes from his user level and his role in the room, and
// each privilege the program asks is held by the standings listed here. The world
// checks its room requests against this table and hands it out at logon.
#pragma once

#include <cstdint>
#include <vector>

#include "Answers.h"

namespace testsupport::grants {

// From the least to the most. The world's accounts hold user level 1 (a guest), 2 (a
// registered user) or 11 (its first member rank); any other level counts as a guest.
// A regular or temporary manager counts as a manager only when he is a member by
// level; a registered user keeps his standing in those roles.
enum class Standing { Guest, Registered, Member, Manager, Deputy, Owner };

// Room roles as the program numbers them.
constexpr int kNoRole = 0;
constexpr int kOwnerRole = 1;
constexpr int kDeputyRole = 2;
constexpr int kManagerRole = 3;
constexpr int kTempManagerRole = 4;

// The user levels the world hands out, as the logon list encodes them.
constexpr uint8_t kGuestLevel = 1;
constexpr uint8_t kRegisteredLevel = 2;
constexpr uint8_t kMemberLevel = 11;

Standing StandingOf(int level, int role);

// One-party privileges (the user alone).
bool Holds(short privilege, Standing who);
// Two-party privileges (an actor over a target).
bool HoldsOver(short privilege, Standing actor, Standing target);
bool IsTwoParty(short privilege);

// The privilege list of a logon (103/7) for a user of `level`, in the privilege
// manager's rule form: kind 1 entries name the packed final levels that hold a
// privilege, kind 2 entries the targets an actor's packed component may act on. The
// user level sits in bits 16-23 and the room role in bits 0-7.
std::vector<answers::Privilege> LogonList(uint8_t level);

}  // namespace testsupport::grants
