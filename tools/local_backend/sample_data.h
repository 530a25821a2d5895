#pragma once

class FakeBackend;

// Installs the sample companies and replies of the local back end.
void installLocalSampleData(FakeBackend &backend);
