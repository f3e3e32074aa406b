// The engine's buttons and button bars as games create them, the bar reset
// of command 67, and the script object.
#include "engine/EngineGame.h"

// Buttons and button bars come with the control classes; until they are
// linked in, the calls log and refuse.
CSelfRemovingButton* CEngineGame::CreateButtonControl(std::uint32_t, std::uint32_t, int, int, int, int, bool) {
    m_system.Log("CreateButtonControl: no button class");
    return nullptr;
}

BUTTONFRAME* CEngineGame::CreateButtonFrame(int, std::uint32_t) {
    m_system.Log("CreateButtonFrame: no button bar class");
    return nullptr;
}

void CEngineGame::ResetGroup(BUTTONFRAME* bar) { (void)bar; }

int CEngineGame::DoGroupCommand(ENGINEMSG& msg) {
    (void)msg;
    return 0;
}

void CEngineGame::AddMessageBoxButton(CEngineEntity&, int, int, int, std::string_view, std::uint32_t,
                                      std::uint32_t) {}

void CEngineGame::CreateScriptObject() {}

std::size_t CEngineGame::GetLoadedScriptCount() const { return 0; }
std::size_t CEngineGame::GetRunningScriptCount() const { return 0; }
