-- Dialog lines of the novice area, by key. Kept in the releasable config
-- bundle: the scripts drop it after each use and read it again later.
return {
  elder_greeting = "Welcome to Greenbrook, traveller.",
  elder_wolves = "Wolves raid our field at night. Will you help us?",
  smith_thanks = "Fine ore! This will make a good blade.",
}
