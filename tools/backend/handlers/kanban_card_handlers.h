#pragma once

class HandlerRegistry;

// One card's data fields, hold flag and tabs; registered by the card board's area.
void registerKanbanCardHandlers(HandlerRegistry &registry);
