// The scripts' view of file scrambling: the class "EncryptMgr"
// (InitEncryptKey, IsEncryptAsset, GetEncryptPath, ReadEncryptFile and
// DecryptAgentAssets answering nil for no text, GetAliasResPath).
#pragma once

namespace Runtime::Lua {
class LuaState;
}

void RegisterEncryptMgr(Runtime::Lua::LuaState& L);
