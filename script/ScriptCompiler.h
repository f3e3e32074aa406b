// The script compiler: a text-to-text rewriter. A script resource is cut
// into blocks from 脚本开始 to the ';' after 脚本结束, comments are removed,
// and each block becomes a flat list of simple statements, one per line
// ending in ";\r\n" and indented by seven spaces (the 脚本开始 and 脚本结束
// lines excepted). Control structures become block markers and tests of the
// temporaries 缓存0 to 缓存4; expressions become 传出 / 运算 or 函数 / 传入
// sequences through a shunting-yard over the engine's expression tables.
//
// Every compilation step consumes text or fails, so no script text can make
// the compiler loop; a condition without its parentheses, a call whose '('
// is never closed and an expression too large for the tables fail the
// script's compilation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "script/ScriptValue.h"

class CScriptEngine;

// The next block from `pos` (type 5), or type 0 when no complete block
// remains; `pos` moves past the block's last ';'.
CScriptValue ScriptExtract(const CScriptValue& text, std::size_t& pos);
void ScriptStripComments(CScriptValue& block);
// The compiled text (type 5), or type 0 when compilation failed.
CScriptValue ScriptCompile(CScriptEngine& engine, const CScriptValue& block);
// Init or step part of a 从 loop.
CScriptValue ScriptCompileStatement(CScriptEngine& engine, std::string_view text, bool* failed = nullptr);
// An expression ending in ';'. `failed` is set when the expression cannot be
// compiled at all (a call without its ')', tables too small); a malformed
// expression that merely generates nothing does not set it.
CScriptValue ScriptCompileExpression(CScriptEngine& engine, std::string_view text, bool* failed = nullptr);
