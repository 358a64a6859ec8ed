#pragma once
// The statistical test that keeps noise from becoming picks (a contrario).
//
// Null hypothesis: edges fall independently and uniformly in depth in each
// column, at the density seen around the trace. A trace is a sinusoid with a
// tolerance band of +-tau; under the null hypothesis a column holds an edge
// of the trace's sense inside the band with probability p = 1 - exp(-2 tau rho).
// The number of false alarms of a trace seen in k of n columns is
//   NFA = N x P[Binomial(n, p) >= k],
// N being the number of different sinusoids in one metre of hole (centres
// every 2 tau, heights every 2 tau up to the largest, phases every 2 tau
// along the trace). A trace is accepted when NFA <= epsilon: on walls that
// hold nothing but noise, at most epsilon false picks per metre on average.
#include <cmath>

namespace false_alarms {

constexpr double kEpsilonPerMetre = 0.01;

// log10 of N for traces up to maxHeightMm with tolerance tauMm.
double Log10TestsPerMetre(double tauMm, double maxHeightMm);
// log10 P[Binomial(n, p) >= k].
double Log10BinomialTail(int n, int k, double p);

}  // namespace false_alarms
