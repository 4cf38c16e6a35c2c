// Found before the system's qcustomplot.h by every operator library but the
// widgets: the strip chart is the one place that sees QCustomPlot.
#error "QCustomPlot is used only by widgets/StripChart.cpp; use widgets::StripChart"
