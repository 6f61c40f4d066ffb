// The Lua binding runtime in one include: states, the file loader, handles,
// typed values, bindings, delegates, the object translator and the logger.
#pragma once

#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/file_loader.h"
#include "runtime/lua/int64.h"
#include "runtime/lua/logger.h"
#include "runtime/lua/lua_exception.h"
#include "runtime/lua/lua_ref.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/object_translator.h"
#include "runtime/lua/stack.h"
#include "runtime/lua/stack_check.h"
