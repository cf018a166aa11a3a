/*
 * Paints the two backgrounds and the model drawings by stacking translucent and solid shapes on a
 * Canvas. Order is depth: a later call covers an earlier one, so shadows come first, then paper,
 * bodies, details and outlines. The backgrounds share helpers that scale with the canvas, while
 * the printers use fixed coordinates for the 120-pixel model picture and must be redrawn by hand
 * if that size changes.
 */
#include "tools/assetgen/pictures.h"

#include <algorithm>

namespace assetgen {

namespace {

const Rgb kInk = hex(0x2E3A46);
const Rgb kAccentA = hex(0x2C7DA0);
const Rgb kAccentB = hex(0x3AA39A);
const Rgb kWhite = hex(0xFFFFFF);

// Faint dots that give large plain areas some texture; they fade towards the left where the controls sit.
void dot_grid(Canvas& c, int step, Rgb colour, float alpha) {
    // Starting at half a step centres each dot in its cell. On a 733-pixel canvas with step 16,
    // the fade runs from about 0.36 at x = 8 to almost 1 at x = 728.
    for (int y = step / 2; y < c.height(); y += step) {
        for (int x = step / 2; x < c.width(); x += step) {
            const float fade = 0.35f + 0.65f * float(x) / float(c.width());
            c.fill_circle(float(x) + 0.5f, float(y) + 0.5f, 0.8f, colour, alpha * fade);
        }
    }
}

// Corners are fractions of the canvas, so the bands fit both backgrounds. All four edges move left
// by 0.38 of the width from top to bottom, which keeps the two bands parallel; change one corner
// and its partners must follow.
void light_bands(Canvas& c) {
    const float w = float(c.width());
    const float h = float(c.height());
    c.fill_polygon({{w * 0.58f, 0}, {w * 0.78f, 0}, {w * 0.40f, h}, {w * 0.20f, h}}, kWhite, 0.10f);
    c.fill_polygon({{w * 0.82f, 0}, {w * 0.87f, 0}, {w * 0.49f, h}, {w * 0.44f, h}}, kWhite, 0.08f);
}

// Dividing by width - 1 lets the last column reach kAccentB exactly, and needs a canvas at least
// two pixels wide. Row y1 is left out: 0 to 3 paints rows 0, 1 and 2.
void accent_bar(Canvas& c, float y0, float y1) {
    for (int x = 0; x < c.width(); ++x) {
        const Rgb col = mix(kAccentA, kAccentB, float(x) / float(c.width() - 1));
        for (int y = int(y0); y < int(y1); ++y) {
            c.blend(x, y, col, 1.0f);
        }
    }
}

// A receipt strip: paper with a torn top edge and grey print lines.
void receipt(Canvas& c, float x0, float x1, float top, float bottom, int lines, float alpha) {
    // The outline runs from the bottom left over the zigzag to the bottom right. Six teeth need 13
    // points, the odd ones 2 pixels lower: between x = 42 and 78 they stand 3 apart.
    std::vector<Point> paper{{x0, bottom}};
    const int teeth = 6;
    for (int i = 0; i <= teeth * 2; ++i) {
        paper.push_back({x0 + (x1 - x0) * float(i) / float(teeth * 2), top + ((i % 2) ? 2.0f : 0.0f)});
    }
    paper.push_back({x1, bottom});
    c.fill_polygon(paper, hex(0x000000), 0.10f * alpha);
    // The first fill is the shadow; the same outline moved one pixel up and left becomes the paper
    // over it.
    for (Point& p : paper) {
        p.x -= 1;
        p.y -= 1;
    }
    c.fill_polygon(paper, hex(0xFDFDFB), alpha);
    const float pad = (x1 - x0) * 0.14f;
    for (int i = 0; i < lines; ++i) {
        const float y = top + 7.0f + float(i) * 4.0f;
        // Keeps print off the bottom edge, even if fewer lines fit than were asked for. With top
        // 12 and bottom 50, the eighth line falls at 47 and is drawn; the ninth would be at 51 and
        // ends the loop.
        if (y > bottom - 3) {
            break;
        }
        // Lengths repeat as 95, 80 and 55 percent of the width between the margins, so the lines
        // look like text.
        const float len = (i % 3 == 2) ? 0.55f : (i % 3 == 1 ? 0.8f : 0.95f);
        c.line(x0 + pad, y, x0 + pad + (x1 - x0 - 2 * pad) * len, y, 1.2f, hex(0x8C96A0), alpha);
    }
}

void thermal_printer(Canvas& c) {
    // The shadow reaches from y = 90 to 100 and the body ends at 94, so only its lower part shows.
    c.fill_ellipse(60, 95, 42, 5, hex(0x1A2630), 0.18f);
    // Paper first: the lid covers its lower end.
    receipt(c, 42, 78, 12, 50, 9, 1.0f);
    c.fill_rounded_rect_v(20, 44, 100, 94, 11, hex(0x545D66), hex(0x2B3036));
    c.fill_rounded_rect_v(24, 40, 96, 60, 9, hex(0x6B747D), hex(0x474E55));
    c.line(36, 50, 84, 50, 2.2f, hex(0x1E2226));
    c.line(30, 43, 90, 43, 1.0f, kWhite, 0.25f);
    // Front: a feed key and the power light.
    c.fill_rounded_rect_v(28, 74, 48, 84, 3, hex(0x6E7781), hex(0x4E565E));
    c.fill_circle(86, 79, 3.0f, hex(0x2ECC71));
    c.fill_circle(85.3f, 78.2f, 1.0f, kWhite, 0.6f);
    c.stroke_rounded_rect(20, 44, 100, 94, 11, 1.0f, hex(0x1C2024), 0.6f);
}

void listing_paper(Canvas& c, float x0, float x1, float top, float bottom) {
    c.fill_rounded_rect(x0 + 1, top + 1, x1 + 1, bottom + 1, 1, hex(0x000000), 0.10f);
    c.fill_rounded_rect(x0, top, x1, bottom, 1, hex(0xFCFDF8));
    // Green bars are 4 pixels high with gaps of 4, and min cuts the last one at the paper's edge.
    // The 7-pixel inset leaves room at both sides for the feed holes, centred 3.5 pixels in.
    for (float y = top + 2; y < bottom; y += 8) {
        c.fill_rounded_rect(x0 + 7, y, x1 - 7, std::min(y + 4, bottom), 0, hex(0xCFE8D2), 0.9f);
    }
    for (float y = top + 3; y < bottom - 1; y += 5) {
        c.fill_circle(x0 + 3.5f, y, 1.2f, hex(0xB3BCC4));
        c.fill_circle(x1 - 3.5f, y, 1.2f, hex(0xB3BCC4));
    }
}

// The body is painted after the paper and the knobs and hides their inner parts: the paper runs to
// y = 56 but vanishes at 48, and each knob sticks out 7.5 pixels at its side.
void matrix_printer(Canvas& c) {
    c.fill_ellipse(60, 97, 50, 5, hex(0x1A2630), 0.18f);
    listing_paper(c, 32, 88, 10, 56);
    // Tractor and platen knob on the sides.
    c.fill_circle(10, 66, 5.5f, hex(0x3C4147));
    c.fill_circle(110, 66, 5.5f, hex(0x3C4147));
    c.fill_rounded_rect_v(12, 48, 108, 96, 5, hex(0xE3DED1), hex(0xB4AE9F));
    // Smoked cover over the print head and ribbon.
    c.fill_rounded_rect_v(20, 52, 100, 68, 3, hex(0x59606A), hex(0x353A41));
    c.line(24, 55, 96, 55, 1.0f, kWhite, 0.22f);
    c.fill_rounded_rect(44, 60, 62, 66, 1, hex(0x8A9099), 0.8f);
    c.line(16, 73, 104, 73, 1.0f, hex(0x8F8878), 0.8f);
    // Control panel: three lights and two keys.
    c.fill_rounded_rect_v(64, 78, 104, 90, 2, hex(0xCFC9BA), hex(0xBDB6A6));
    c.fill_circle(70, 84, 2.0f, hex(0x2ECC71));
    c.fill_circle(77, 84, 2.0f, hex(0xF0A830));
    c.fill_circle(84, 84, 2.0f, hex(0x6D7278));
    c.fill_rounded_rect(89, 81, 96, 87, 1.5f, hex(0x5C6168));
    c.fill_rounded_rect(97, 81, 102, 87, 1.5f, hex(0x5C6168));
    c.stroke_rounded_rect(12, 48, 108, 96, 5, 1.0f, hex(0x6F6A5E), 0.6f);
}

} // namespace

Canvas draw_main_background(const Fonts& fonts) {
    Canvas c(kMainWidth, kMainHeight, kWhite);
    c.vertical_gradient(hex(0xEDF1F5), hex(0xC3CFDA));
    light_bands(c);
    dot_grid(c, 16, hex(0x8FA3B6), 0.22f);
    accent_bar(c, 0, 3);
    // A quiet outline of a printer and its receipt in the lower right corner.
    const Rgb outline = hex(0x50677C);
    c.stroke_rounded_rect(548, 372, 706, 470, 16, 2.0f, outline, 0.10f);
    c.stroke_rounded_rect(560, 350, 694, 392, 12, 2.0f, outline, 0.10f);
    c.stroke_rounded_rect(590, 262, 664, 366, 3, 2.0f, outline, 0.10f);
    for (int i = 0; i < 7; ++i) {
        const float y = 280.0f + float(i) * 11.0f;
        c.line(602, y, i % 3 == 2 ? 630.0f : 652.0f, y, 2.0f, outline, 0.08f);
    }
    // Font::draw decodes these strings as UTF-8, so the accented letters need this source file to
    // stay in that encoding.
    const char* title = "Ferrinax2";
    const char* subtitle = "Manutenção de impressoras fiscais";
    c.fill_rounded_rect(0, float(kMainHeight - 3), float(kMainWidth), float(kMainHeight), 0, kAccentA, 0.35f);
    // Right-aligned at x = 718, 15 pixels from the edge. The size given to measure must equal the
    // one given to draw, or the text misses that line.
    fonts.bold.draw(c, 718 - fonts.bold.measure(title, 22), 508, title, 22, kInk, 0.55f);
    fonts.regular.draw(c, 718 - fonts.regular.measure(subtitle, 11), 526, subtitle, 11, kInk, 0.55f);
    return c;
}

Canvas draw_panel_background() {
    Canvas c(kPanelWidth, kPanelHeight, kWhite);
    c.vertical_gradient(hex(0xF5F7F9), hex(0xDAE2EA));
    light_bands(c);
    dot_grid(c, 16, hex(0x9FB1C2), 0.16f);
    accent_bar(c, 0, 2);
    // Centred half a pixel above the bottom, a line one pixel wide fills just the last row.
    c.line(0, float(kPanelHeight) - 0.5f, float(kPanelWidth), float(kPanelHeight) - 0.5f, 1.0f,
           hex(0xA9B9C8));
    return c;
}

Canvas draw_model(const Model& model, const Fonts& fonts) {
    Canvas c(kModelSize, kModelSize, kWhite);
    c.vertical_gradient(hex(0xF7F9FB), hex(0xDCE3EA));
    // The half-pixel inset keeps the whole one-pixel outline within the 120-pixel canvas.
    c.stroke_rounded_rect(0.5f, 0.5f, 119.5f, 119.5f, 8, 1.0f, hex(0xA9B9C8));
    if (model.family == Family::Thermal) {
        thermal_printer(c);
    } else {
        matrix_printer(c);
    }
    int size = 12;
    // Shrinks the name until it fits 108 pixels, which leaves 6 at each side. A name too wide at
    // 12 and 11 but not at 10 is drawn at 10; size 8 is the floor, whatever the width.
    while (size > 8 && fonts.bold.measure(model.name, size) > 108) {
        --size;
    }
    fonts.bold.draw_centred(c, 60, 113, model.name, size, kInk);
    return c;
}

} // namespace assetgen
