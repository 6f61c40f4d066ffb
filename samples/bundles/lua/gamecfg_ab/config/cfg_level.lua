-- Experience needed to leave each level, and the title shown for it.
-- The last row's exp of 0 means the level cap.
return {
  [1] = { exp = 100, title = "Novice" },
  [2] = { exp = 250, title = "Apprentice" },
  [3] = { exp = 500, title = "Squire" },
  [4] = { exp = 900, title = "Adventurer" },
  [5] = { exp = 1500, title = "Veteran" },
  [6] = { exp = 0, title = "Champion" },
}
