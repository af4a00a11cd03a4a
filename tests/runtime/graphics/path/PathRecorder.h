/*
 * Recorder builds a RenderParams table whose callbacks find the Recorder through the user pointer
 * and append one RecordedCall to `calls` per callback, in the order the core makes them. Geometry
 * is copied out of the core's buffers during the callback, so tests can inspect it after the core
 * has moved on. Texture ids count up from nextTexture, and each texture's pixel bytes are kept in
 * textureData. `circles` must be set before params() is called, because it decides whether the
 * circle stroke callback is installed.
 */
#pragma once
// A backend for the path core that records every callback with copies of its geometry.
#include <memory>
#include <string>
#include <vector>

#include "runtime/graphics/path/PathContext.h"

namespace pathtest {

// Owned copies of one FlatPath's vertex arrays and flags; a null array in the source becomes an
// empty vector here.
struct RecordedPath {
    std::vector<nimbo::Vertex> fill, stroke, clip;
    int winding = 0;
    bool closed = false;
    bool convex = false;
    bool reversed = false;
    bool noFringe = false;
};

// Each callback fills only the fields it receives; the rest keep their zero or empty defaults, so
// a "restoreClip" call carries nothing but its kind.
struct RecordedCall {
    std::string kind;  // fill, stroke, circle, clip, restoreClip, text, image, flush
    nimbo::Paint paint{};
    nimbo::CompositeState composite{};
    float fringe = 0, strokeWidth = 0;
    int fillRule = 0;
    float bounds[4] = {};
    std::vector<RecordedPath> paths;
    int flipY = 0;
    float circle[3] = {};  // a circle stroke's centre and radius
    bool clipAlone = false;  // a clip whose outline alone is where the clips in force let through
};

struct Recorder {
    std::vector<RecordedCall> calls;
    // Ids returned by createTexture and ids passed to deleteTexture, each in call order, so tests
    // can match creations against deletions.
    std::vector<int> created, deleted;
    std::vector<std::vector<unsigned char>> textureData;
    int nextTexture = 1;
    // Offers the core the backend's circle stroke, recorded as "circle" calls.
    bool circles = false;

    // The pointer must be the Recorder whose params() built the table, since params stores `this`
    // as user; that Recorder must outlive any core using the table.
    static Recorder& of(void* user) { return *static_cast<Recorder*>(user); }

    // Array lengths come from nfill, nstroke and nclip; n of zero yields an empty vector.
    static std::vector<RecordedPath> copy(const nimbo::FlatPath* paths, int n) {
        std::vector<RecordedPath> out;
        for (int i = 0; i < n; ++i) {
            const nimbo::FlatPath& p = paths[i];
            RecordedPath r;
            if (p.fill) r.fill.assign(p.fill, p.fill + p.nfill);
            if (p.stroke) r.stroke.assign(p.stroke, p.stroke + p.nstroke);
            if (p.clip) r.clip.assign(p.clip, p.clip + p.nclip);
            r.winding = p.winding;
            r.closed = p.closed;
            r.convex = p.convex;
            r.reversed = p.reversed;
            r.noFringe = p.noFringe;
            out.push_back(std::move(r));
        }
        return out;
    }

    nimbo::RenderParams params() {
        nimbo::RenderParams p;
        p.user = this;
        p.edgeAntiAlias = 1;
        p.create = [](void*) { return 1; };
        p.createTexture = [](void* u, int, int w, int h, int, const unsigned char* data) {
            Recorder& r = of(u);
            // Four bytes per pixel are assumed whatever the format argument is: a 3 by 2 texture
            // keeps 24 bytes.
            r.textureData.emplace_back(data, data + w * h * 4);
            r.created.push_back(r.nextTexture);
            // Post-increment returns the current id, so the first texture gets 1 and the next gets
            // 2.
            return r.nextTexture++;
        };
        p.deleteTexture = [](void* u, int id) { of(u).deleted.push_back(id); };
        p.viewport = [](void*, int, int, float) {};
        p.flush = [](void* u, int flipY) {
            RecordedCall c;
            c.kind = "flush";
            c.flipY = flipY;
            of(u).calls.push_back(c);
        };
        p.fill = [](void* u, const nimbo::Paint& paint, const nimbo::CompositeState& comp, const nimbo::Scissor&,
                    float fringe, const float bounds[4], const nimbo::FlatPath* paths, int n, int fillRule) {
            RecordedCall c;
            c.kind = "fill";
            c.fillRule = fillRule;
            c.paint = paint;
            c.composite = comp;
            c.fringe = fringe;
            for (int i = 0; i < 4; ++i) c.bounds[i] = bounds[i];
            c.paths = copy(paths, n);
            of(u).calls.push_back(c);
        };
        p.stroke = [](void* u, const nimbo::Paint& paint, const nimbo::CompositeState& comp, const nimbo::Scissor&,
                      float fringe, float width, const nimbo::FlatPath* paths, int n) {
            RecordedCall c;
            c.kind = "stroke";
            c.paint = paint;
            c.composite = comp;
            c.fringe = fringe;
            c.strokeWidth = width;
            c.paths = copy(paths, n);
            of(u).calls.push_back(c);
        };
        // The callback is installed only when circles is true at this call; changing circles
        // afterwards leaves an already built table unchanged.
        if (circles)
            p.strokeCircle = [](void* u, const nimbo::Paint& paint, const nimbo::CompositeState& comp, float fringe,
                                float cx, float cy, float radius, float halfWidth) {
                RecordedCall c;
                c.kind = "circle";
                c.paint = paint;
                c.composite = comp;
                c.fringe = fringe;
                // Kept as the full width, the same measure stroke records: a halfWidth of 1.5 is
                // stored as 3.
                c.strokeWidth = halfWidth * 2;
                c.circle[0] = cx;
                c.circle[1] = cy;
                c.circle[2] = radius;
                of(u).calls.push_back(c);
            };
        p.clip = [](void* u, const nimbo::CompositeState& comp, const nimbo::FlatPath* paths, int n, int alone) {
            RecordedCall c;
            c.kind = "clip";
            c.composite = comp;
            c.paths = copy(paths, n);
            c.clipAlone = alone != 0;
            of(u).calls.push_back(c);
        };
        p.restoreClip = [](void* u) {
            RecordedCall c;
            c.kind = "restoreClip";
            of(u).calls.push_back(c);
        };
        p.text = [](void* u, nimbo::TextCommand* cmd, const nimbo::Paint& paint, const nimbo::Scissor&) {
            // The callback takes ownership of the command and deletes it before recording; only
            // the paint is kept.
            delete cmd;
            RecordedCall c;
            c.kind = "text";
            c.paint = paint;
            of(u).calls.push_back(c);
        };
        p.image = [](void* u, nimbo::ImageCommand* cmd, const nimbo::Paint& paint, const nimbo::Scissor&) {
            delete cmd;
            RecordedCall c;
            c.kind = "image";
            c.paint = paint;
            of(u).calls.push_back(c);
        };
        p.destroy = [](void*) {};
        return p;
    }

    // Gives just the kinds in call order, for tests that check the sequence of callbacks without
    // their contents.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const RecordedCall& c : calls) out.push_back(c.kind);
        return out;
    }
};

}  // namespace pathtest
