// Entities made, set up and put on a plane in one step. The game's creation
// calls and the controls' own pictures and canvases both come here, so the
// two always make their entities the same way. Each returns null when the
// system could not make the entity.
#pragma once

#include <cstdint>
#include <string_view>

class CCanvasEntity;
class CEngineSystem;
class CFrameAnimEntity;
struct PICTUREFRAME;

// A canvas of width x height filled with `fill`, with the resources' font
// renderer attached.
CCanvasEntity* NewCanvasEntity(CEngineSystem& system, int plane, int x, int y, int width, int height,
                               std::uint32_t fill, std::string_view name);

// A still picture showing `frame` (its area and background colour), as
// large as the frame.
CFrameAnimEntity* NewPictureEntity(CEngineSystem& system, int plane, int x, int y, const PICTUREFRAME& frame,
                                   std::string_view name);
