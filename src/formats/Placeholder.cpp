// placeholder until the subsystem's sources land
