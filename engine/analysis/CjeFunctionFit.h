// The least-squares line behind the fits of the straight line, the power law and the
// exponential, before the coefficients are rounded for the user.
#pragma once

class CjeFunction;

// The slope and intercept of the fit points of a function of kind 0 (y on u), 8 (ln(y - c)
// on u) or 4 (ln(y - c) on ln u), u = x - x0, over the items inside both ranges as they
// stand; false when there is no point or every u is the same, or for another kind.
bool CjeLinearisedFit(const CjeFunction& f, double& slope, double& intercept);
