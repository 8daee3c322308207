// The line a query sends when its table yielded no record: what a run prints for such a table
// on every ego frame.
#pragma once

namespace egomap {

inline constexpr char kNoIntersectionsRead[] = "没有读取到路口信息。";
inline constexpr char kNoCrosswalksRead[] = "没有读取到人行横道信息。";
inline constexpr char kNoArrowsRead[] = "没有读取到箭头信息。";
inline constexpr char kNoStoplinesRead[] = "没有读取到车道停止线信息。";
inline constexpr char kNoTrafficlightsRead[] = "没有读取到交通信号灯信息。";
inline constexpr char kNoLinksRead[] = "没有读取到道路信息。";
inline constexpr char kNoLanesRead[] = "没有读取到车道信息。";
inline constexpr char kNoSignsRead[] = "没有读取到交通标识牌信息。";

}  // namespace egomap
