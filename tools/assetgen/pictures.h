#pragma once
// The pictures beside the program: the main background, the panels' background and one drawing per model.

#include "tools/assetgen/canvas.h"
#include "tools/assetgen/font.h"
#include "tools/assetgen/recipes.h"

namespace assetgen {

inline constexpr int kMainWidth = 733, kMainHeight = 550;
inline constexpr int kPanelWidth = 733, kPanelHeight = 377;
inline constexpr int kModelSize = 120;

struct Fonts {
    Font regular{"DejaVu Sans"};
    Font bold{"DejaVu Sans:bold"};
};

Canvas draw_main_background(const Fonts& fonts);
Canvas draw_panel_background();
Canvas draw_model(const Model& model, const Fonts& fonts);

} // namespace assetgen
