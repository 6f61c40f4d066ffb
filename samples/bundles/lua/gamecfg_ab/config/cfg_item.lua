-- The item table: name, icon bundle and sprite, stack size and shop price.
return {
  [1001] = { name = "Iron Sword", icon = "uis/icons/item_1001", stack = 1, price = 120 },
  [1002] = { name = "Healing Potion", icon = "uis/icons/item_1002", stack = 99, price = 8 },
  [2001] = { name = "Copper Ore", icon = "uis/icons/item_1002", stack = 999, price = 1 },
}
