// What outlives a world, and the one place that puts it back when a game starts.
//
// A few things belong to no world: the game state (`GameManager::Instance()`), the simulated ad
// networks (their settings, listeners, queued events and the ad on screen) and each drag
// controller class's release position (`setPosOnUP`). Every app::Game starts by putting them
// back as the first game of the process finds them, so a game made after another in the same
// process (the tests, the random player, the benchmark, the page starting over) sees nothing
// of the one before.
//
// The rest of what is class-wide is weak: the scene controllers' class-wide object references,
// the music's and the ad controller's single instances name objects of a world, empty
// themselves when that world goes and are bound again by the next scene that creates them.
//
// NOTE: one game plays at a time. Two games alive together share all of this.
#pragma once

namespace app {

void start_afresh();

}  // namespace app
