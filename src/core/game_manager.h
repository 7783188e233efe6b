// The few values that survive a change of scene. Nothing here is ever saved.
#pragma once

namespace game {

class GameManager {
 public:
  // The single game state, created with its initial values on first use.
  static GameManager& Instance();

  bool isBlackWire = false;
  bool isBlackWire1 = false;
  bool isBlackWire2 = false;
  bool isBlackWire3 = false;
  bool isBlackWireDone = false;
  bool isBlackWireDone1 = false;
  bool isBlackWireDone2 = false;
  bool isBlackWireDone3 = false;
  int selectedcharactor = 0;
  int objectpick = 0;
  int check = 0;
  int check2 = 0;
  int selectedColor = 0;
  int selectedTyre = 0;

  // Puts every value back to its initial state: app::start_afresh calls it as each game starts.
  static void ResetForNewRun();

 private:
  GameManager() = default;
};

}  // namespace game
