// CDemoScene: the scene the table pane shows from the moment the table is
// entered until the mahjong game takes the pane. It is a game like any
// other, built only through the engine's calls: the table cloth as the
// background picture, a picture gliding to and fro, a notice board fading
// in and out, a frame-list animation, a fountain of sparks, a greeting in
// marked-up text, a hand that a script nods, and a start button that lights
// up under the mouse, shows its press, sparkles and ticks when clicked and
// counts the clicks.
//
// Everything it draws comes from the program folder's pictures; its random
// numbers come from the program's random source, seeded when the scene is
// built, so one seed and one clock give the same frames every run.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/EngineGame.h"

class CDemoScene : public CEngineGame {
public:
    // The scene's own event codes (queued messages for the game).
    enum : std::uint32_t {
        kButtonEnter = 7001,
        kButtonLeave,
        kButtonDown,
        kButtonUp,
        kButtonClick,
        kGlideDone = 7010,
        kFadeDone,
        kFountainDone,
        kBurstDone,
    };
    // The sound the button makes (an embedded sound of the program).
    static constexpr int kClickSound = 29011;

    struct Options {
        std::uint32_t seed = 1;
        // Off: the scene's own pictures stand still (the frame benchmark's
        // idle case); the script's hand still nods.
        bool animate = true;
        // Extra pictures crossing the scene to and fro (the benchmark's
        // moving case), moving whether or not the rest is animated.
        int movers = 0;
    };

    CDemoScene(EngineHost& host, ResourceManager& resources, Options options);
    CDemoScene(EngineHost& host, ResourceManager& resources) : CDemoScene(host, resources, Options{}) {}

    void OnScreenReady() override;
    void OnRelayout() override;
    int OnGameEvent(std::uint32_t code, EngineData& data, std::uint32_t target) override;

    bool IsBuilt() const { return m_bBuilt; }
    int GetClicks() const { return m_nClicks; }
    // Where the button sits, in scene coordinates.
    int ButtonX() const;
    int ButtonY() const;

private:
    void Build();
    void Place();
    void StartGlide();
    void StartFade();
    void StartFountain();
    void StartMover(CEngineEntity* mover, int index);
    void WriteGreeting();
    void OnClick();

    Options m_options;
    bool m_bBuilt = false;
    int m_nClicks = 0;
    bool m_bGlideRight = true;
    bool m_bFadeIn = false;
    std::uint32_t m_nCloth = 0, m_nWin = 0, m_nBoard = 0, m_nTrustee = 0, m_nSparks = 0, m_nStart = 0, m_nHand = 0;
    CFrameAnimEntity* m_pGlider = nullptr;
    CFrameAnimEntity* m_pBoard = nullptr;
    CFrameAnimEntity* m_pFrames = nullptr;
    CFrameAnimEntity* m_pButton = nullptr;
    CParticleEntity* m_pFountain = nullptr;
    CParticleEntity* m_pBurst = nullptr;
    CCanvasEntity* m_pGreeting = nullptr;
    std::vector<CFrameAnimEntity*> m_movers;
};
