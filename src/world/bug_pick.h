#pragma once

struct World;

// The bug a click at a point of page 0 means: the last drawn of those whose
// square covers it, else the nearest within PICK_REACH pixels of its square,
// since a bug of size 1 is two pixels across; 0 when none is so near.
constexpr int PICK_REACH = 4;

int bugAtPoint(const World& world, int pageX, int pageY);
