/*
 * Keeps one process-wide copy of the metrics; setting one copies the whole struct over it.
 */
#include "runtime/graphics/gl/CanvasMetrics.h"

namespace nimbo {

namespace {
CanvasMetrics g_metrics;
}

const CanvasMetrics& canvasMetrics() { return g_metrics; }
void setCanvasMetrics(const CanvasMetrics& metrics) { g_metrics = metrics; }

}  // namespace nimbo
