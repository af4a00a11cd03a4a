/*
 * Shader sources for the GL path backend, kept as strings: a header that opens the text, a vertex
 * shader that turns pixel positions into clip space and passes texture coordinates, position and
 * vertex colour on, and one fragment shader whose branch is chosen at compile time by the macro
 * `type`. The fragment shader reads all of its paint from the `frag` array of vec4 uniforms
 * through named defines. The flag ON_SCREEN sets the vertical direction of the view, and EDGE_AA
 * turns on the edge coverage.
 */
#include "runtime/graphics/path/GLPathShaders.h"

namespace nimbo::GLPathShaders {

// `#version 100` has to be the first line of a GLSL ES source, so this header must come before the
// shader text. UNIFORMARRAY_SIZE of 11 covers frag[0] to frag[10]. frag[10] is the highest slot
// the fragment shader's defines read (strokeMult, strokeThr, texType), so a new slot means raising
// this number.
const char* const kShaderHeader = "#version 100\n#define UNIFORMARRAY_SIZE 11\n\n";

// Pixels map linearly to clip space. In a view of 800 by 600, vertex (400, 150) gets x = 2*400/800
// - 1 = 0. With ON_SCREEN it gets y = 1 - 2*150/600 = 0.5, which puts pixel row 0 at the top;
// without it y = -0.5, which puts row 0 at the bottom. A positive flipY negates y after either
// choice.
const char* const kVertexShader = R"(
uniform vec2 viewSize;
uniform int flipY;
attribute vec2 vertex;
attribute vec2 tcoord;
attribute vec4 colour;
varying vec2 ftcoord;
varying vec2 fpos;
varying vec4 fcolour;
void main(void) {
    ftcoord = tcoord;
    fpos = vertex;
    fcolour = colour;
#ifdef ON_SCREEN
    float y = 1.0 - 2.0 * vertex.y / viewSize.y;
#else
    float y = 2.0 * vertex.y / viewSize.y - 1.0;
#endif
    if (flipY > 0) y = -y;
    gl_Position = vec4(2.0 * vertex.x / viewSize.x - 1.0, y, 0.0, 1.0);
}
)";

// The macro `type` must be defined as a number before this text, since the plain `if (type == 0)`
// tests in main also read it as an expression. In the circle branch, radius 10, half width 2 and
// fringe 1 give fcolour.x = 10 and fcolour.y = 2.5. A pixel 12 from the centre then gets 2.5 - |12
// - 10| = 0.5, and one at 12.5 or farther gets 0 and is discarded. The edge coverage, with
// strokeMult of at least 1, is 1 where ftcoord.x is 0.5 and ftcoord.y is at least 1. It falls to 0
// as x nears 0 or 1, or as y nears 0.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform vec4 frag[UNIFORMARRAY_SIZE];
uniform sampler2D tex;
varying vec2 ftcoord;
varying vec2 fpos;
varying vec4 fcolour;  // premultiplied; white where the uniforms carry the whole paint
#define scissorMat mat3(frag[0].xyz, frag[1].xyz, frag[2].xyz)
#define paintMat mat3(frag[3].xyz, frag[4].xyz, frag[5].xyz)
#define innerCol frag[6]
#define outerCol frag[7]
#define scissorExt frag[8].xy
#define scissorScale frag[8].zw
#define extent frag[9].xy
#define radius frag[9].z
#define feather frag[9].w
#define strokeMult frag[10].x
#define strokeThr frag[10].y
#define texType int(frag[10].z)

float sdroundrect(vec2 pt, vec2 ext, float rad) {
    vec2 ext2 = ext - vec2(rad, rad);
    vec2 d = abs(pt) - ext2;
    return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - rad;
}

float scissorMask(vec2 p) {
    vec2 sc = abs((scissorMat * vec3(p, 1.0)).xy) - scissorExt;
    sc = vec2(0.5, 0.5) - sc * scissorScale;
    return clamp(sc.x, 0.0, 1.0) * clamp(sc.y, 0.0, 1.0);
}

vec4 texel(vec2 uv) {
    vec4 color = texture2D(tex, uv);
    if (texType == 1) color = vec4(color.xyz * color.w, color.w);
    if (texType == 2) color = vec4(color.x);
    return color;
}

// Only the types that paint path edges compute their coverage (and may discard by it): a
// program that never discards lets the GL skip work for the pixels it covers whole.
#if type == 0 || type == 1 || type == 4 || type == 7 || type == 9
#define EDGE_COVERAGE 1
#endif

void main(void) {
#if type == 8
    gl_FragColor = fcolour;
#elif type == 9
    // A plain colour without a scissor (strokes, stencil covers): the colour times the
    // edge coverage. The GL then interpolates the texture coordinates alone.
#if defined(EDGE_AA)
    float strokeAlpha = min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * strokeMult) * min(1.0, ftcoord.y);
    if (strokeAlpha < strokeThr) discard;
    gl_FragColor = innerCol * strokeAlpha;
#else
    gl_FragColor = innerCol;
#endif
#elif type == 10
    // A circle's stroke: the texture coordinates are the place relative to the circle's
    // centre, and the vertex colour carries the circle's radius and the band's half width
    // with half a fringe, all in fringe widths. The coverage falls from 1 to 0 across the
    // fringe at either edge of the band. Pixels off the band are left as they are, also
    // under blendings that would change them with a transparent colour.
    float coverage = clamp(fcolour.y - abs(length(ftcoord) - fcolour.x), 0.0, 1.0);
    if (coverage <= 0.0) discard;
    gl_FragColor = innerCol * coverage;
#elif type == 5 || type == 6
    // Text and image quads, and the clip layer: the texture times the alpha that comes
    // with the vertices. The core sets no scissor on them (clips go through the layer).
    gl_FragColor = texture2D(tex, ftcoord) * fcolour;
#else
    vec4 result;
    float scissor = scissorMask(fpos);
#if defined(EDGE_AA) && defined(EDGE_COVERAGE)
    float strokeAlpha = min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * strokeMult) * min(1.0, ftcoord.y);
    if (strokeAlpha < strokeThr) discard;
#else
    float strokeAlpha = 1.0;
#endif
    if (type == 0) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
        float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
        result = mix(innerCol, outerCol, d) * strokeAlpha * scissor;
    } else if (type == 1) {
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy / extent;
        result = texel(pt) * innerCol * strokeAlpha * scissor;
    } else if (type == 2) {
        result = vec4(1.0, 1.0, 1.0, 1.0);
    } else if (type == 3) {
        result = texel(ftcoord) * scissor * innerCol;
    } else if (type == 4) {
        // The largest t whose circle, between (c0, r0) and (c1, r1), passes through the point
        // with a radius of at least 0; no such circle leaves the point unpainted.
        vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
        vec2 c0 = frag[9].xy;
        float r0 = frag[9].z;
        vec2 cd = frag[7].xy - c0;
        float dr = frag[7].z - r0;
        vec2 pd = pt - c0;
        float a = dot(cd, cd) - dr * dr;
        float b = dot(pd, cd) + r0 * dr;
        float c = dot(pd, pd) - r0 * r0;
        float t = 0.0;
        bool painted = true;
        if (abs(a) < 1e-6) {
            painted = abs(b) > 1e-6;
            if (painted) t = c / (2.0 * b);
            painted = painted && r0 + t * dr >= 0.0;
        } else {
            float disc = b * b - a * c;
            painted = disc >= 0.0;
            if (painted) {
                float root = sqrt(disc);
                float hi = max((b + root) / a, (b - root) / a);
                float lo = min((b + root) / a, (b - root) / a);
                if (r0 + hi * dr >= 0.0) t = hi;
                else if (r0 + lo * dr >= 0.0) t = lo;
                else painted = false;
            }
        }
        t = clamp(t, 0.0, 1.0);
        result = painted ? texel(vec2(t, 0.5)) * innerCol * strokeAlpha * scissor : vec4(0.0);
    } else {
        result = innerCol * strokeAlpha * scissor;
    }
    gl_FragColor = result * fcolour;
#endif
}
)";

}  // namespace nimbo::GLPathShaders
