#pragma once

#include <QByteArray>
#include <QStringList>

// The names under which a grid child prints what the parent keeps of it.
namespace GridKeys {

// The jumps go to the same nine places in every process, so each place's
// time can be taken as a median over the processes.
constexpr int JumpPlaces = 9;
// The first jump after Last to a place far from where Last and the steps read.
constexpr const char *FirstFarJump = "first_far_jump_ms";
// "jump_at_1_ms" for the first place.
QByteArray jumpAtPlace(int place);

// Every figure of a full grid run the parent keeps, the jumps' places included.
QStringList kept();

} // namespace GridKeys
