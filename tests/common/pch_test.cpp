// Holds the precompiled headers shared by the test programs of one kind.
