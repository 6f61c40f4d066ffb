-- The novice-area tasks, in order: what to do, how many frames it takes
-- here, the experience it gives and the dialog line that opens it.
return {
  { desc = "Talk to the village elder", frames = 30, exp = 60, dialog = "elder_greeting" },
  { desc = "Drive the wolves from the field", frames = 60, exp = 120, dialog = "elder_wolves" },
  { desc = "Bring the ore to the smith", frames = 45, exp = 200, dialog = "smith_thanks" },
}
