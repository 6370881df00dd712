#pragma once

#include <QString>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace torvana::bench {

// One line of the closing table: a figure, what it is held to, their ratio and how far the
// ratio spread over the rounds it was taken from. scripts/bench gathers the lines that start
// with "ROW" from every harness into one table.
inline void printRow(const QString &figure, const QString &value, const QString &baseline = QString(),
                     std::optional<double> ratio = std::nullopt, const QString &mark = QString(),
                     const QString &spread = QString())
{
    const QString ratioText = ratio ? QString::number(*ratio, 'f', 2) : QStringLiteral("-");
    const QString line = QStringLiteral("ROW\t%1\t%2\t%3\t%4\t%5\t%6\n")
                             .arg(figure, value, baseline.isEmpty() ? QStringLiteral("-") : baseline,
                                  ratioText, spread.isEmpty() ? QStringLiteral("-") : spread,
                                  mark.isEmpty() ? QStringLiteral("-") : mark);
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

inline QString millis(double ms)
{
    return QString::number(ms, 'f', ms < 10 ? 3 : 1) + QStringLiteral(" ms");
}

inline QString mebibytes(double bytes)
{
    return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

// Google Benchmark's console output, and the figures kept for the table.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark; without, its one run.
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            Figure figure;
            figure.ms = run.GetAdjustedRealTime() * toMillis(run.time_unit);
            const auto peak = run.counters.find("peak_bytes");
            if (peak != run.counters.end())
                figure.peakBytes = peak->second.value;
            const std::string name = run.run_name.str();
            if (median || !m_medians.count(name))
                m_figures[name] = figure;
            if (median)
                m_medians.insert(name);
        }
    }

    // What a figure's time and peak heap are held to against its plain twin: 1.5 unless set
    // here; none prints the ratio without a mark.
    void setLimit(const std::string &name, std::optional<double> limit) { m_limits[name] = limit; }

    void printTable() const
    {
        std::fputs("\n", stdout); // the console's last line may end in a colour code
        for (const auto &[name, figure] : m_figures) {
            const QString title = QString::fromStdString(name);
            if (title.startsWith(QLatin1String("plain ")))
                continue;
            const auto plain = m_figures.find("plain " + name);
            if (plain == m_figures.end()) {
                printRow(title, millis(figure.ms));
                continue;
            }
            const auto set = m_limits.find(name);
            const std::optional<double> limit =
                set == m_limits.end() ? std::optional<double>(1.5) : set->second;
            const double timeRatio = figure.ms / plain->second.ms;
            printRow(title + QStringLiteral(" (time)"), millis(figure.ms), millis(plain->second.ms),
                     timeRatio, markOf(timeRatio, limit));
            if (figure.peakBytes > 0 && plain->second.peakBytes > 0) {
                const double memoryRatio = figure.peakBytes / plain->second.peakBytes;
                printRow(title + QStringLiteral(" (peak heap)"), mebibytes(figure.peakBytes),
                         mebibytes(plain->second.peakBytes), memoryRatio, markOf(memoryRatio, limit));
            }
        }
    }

private:
    static QString markOf(double ratio, std::optional<double> limit)
    {
        if (!limit)
            return QStringLiteral("no target");
        const QString bound = QStringLiteral(" (<= %1)").arg(*limit);
        return (ratio <= *limit ? QStringLiteral("ok") : QStringLiteral("MISSED")) + bound;
    }

    struct Figure
    {
        double ms = 0;
        double peakBytes = 0;
    };

    static double toMillis(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1;
        default:
            return 1000;
        }
    }

    std::map<std::string, Figure> m_figures;
    std::set<std::string> m_medians;
    std::map<std::string, std::optional<double>> m_limits;
};

} // namespace torvana::bench
