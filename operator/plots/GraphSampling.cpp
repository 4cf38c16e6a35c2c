#include "plots/GraphSampling.h"

#include "forms/Failure.h"
#include "forms/MsgBox.h"

#include <QPointer>

namespace voltaryx::plots {

void GraphSampling::boardRemoved(const std::exception &failure)
{
	// Stopped first: no tick runs while the message waits for the operator.
	timer_.stop();
	forms::LogFailure(&window_, QStringLiteral("Sampling the graph failed."), failure);
	const QPointer<forms::Form> window(&window_);
	forms::MsgBox(window, QStringLiteral("Board removed"), QStringLiteral("Attention"), forms::MsgIcon::Critical);
	if (window)
		window->close();
}

} // namespace voltaryx::plots
