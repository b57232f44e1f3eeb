// Widgets library: screens and common interface services are added here.
