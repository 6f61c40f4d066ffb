-- The role's bag: item stacks by item id, checked against the item table.
local Log = require("login.sample_log")
local CfgItem = require("config.cfg_item")

local Bag = {}

local stacks = {} -- item id -> count

function Bag.Add(itemId, count)
  local item = CfgItem[itemId]
  if not item then
    Log.Warn("no item %s in the item table", tostring(itemId))
    return false
  end
  local held = stacks[itemId] or 0
  stacks[itemId] = math.min(held + count, item.stack)
  return true
end

function Bag.GiveStarterItems()
  Bag.Add(1001, 1)
  Bag.Add(1002, 5)
  Bag.Add(2001, 20)
end

function Bag.Count()
  local n = 0
  for _, count in pairs(stacks) do
    n = n + count
  end
  return n
end

function Bag.Worth()
  local gold = 0
  for itemId, count in pairs(stacks) do
    gold = gold + CfgItem[itemId].price * count
  end
  return gold
end

return Bag
